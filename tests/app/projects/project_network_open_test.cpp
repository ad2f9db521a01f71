// The checks before a branch opens for editing: refusals as one table, the working database's
// label, whether the branch must first be checked out, and the dialog's arguments with the
// source endpoint of a remote, a local (the real embedded database) and an unknown profile.

#include "working_copy_test_support.h"

#include <velto/app/projects/project_network_open.h>

namespace velto::app::test {
namespace {

// Builds one consistent project, branch and personal target from these four ids, then spoils one
// thing per refusal row, so that each refusal has a single cause. networkOpenRequest is checked
// for the label and the checkout flag, prepareNetworkOpenArguments for its refusals and for the
// source endpoint it derives from the profile list. Both return their result directly, with any
// refusal in the failure field, so no test here waits for a callback.
constexpr const char* kRepository = "01890a5d-ac96-774b-bcce-b302099a9001";
constexpr const char* kProject = "01890a5d-ac96-774b-bcce-b302099a9002";
constexpr const char* kBranch = "01890a5d-ac96-774b-bcce-b302099a9003";
constexpr const char* kHead = "01890a5d-ac96-774b-bcce-b302099a9004";

// The key joins repository and project id with "|". branch() extends this same key, so the two
// helpers have to change together.
NetworkOpenProject project() {
  return {QString(kRepository) + "|" + kProject, kProject, kRepository, kRepository, "Town", true};
}
// The branch id stands only inside the key, after the colon, so the branchId expected from the
// arguments has to be taken out of it.
NetworkOpenBranch branch() {
  return {project().key + ":" + kBranch, "main", kHead};
}
// By default the target has the project's own repository, the case that needs no checkout. Passing
// another id makes the two differ.
PersonalRepositoryTarget personal(const QString& repositoryId = kRepository) {
  PersonalRepositoryTarget target;
  target.kind = PersonalRepositoryTarget::Remote;
  target.profile = {"http://127.0.0.1:1", repositoryId};
  return target;
}

TEST(NetworkOpen, RefusalsNameWhatIsMissing) {
  NetworkOpenProject demo = project();
  demo.databaseBacked = false;
  NetworkOpenProject badProject = project();
  // Upper case is still the same UUID value, but not its canonical text, and it is refused.
  badProject.projectId = QString(kProject).toUpper();
  NetworkOpenBranch badBranch = branch();
  badBranch.key = project().key + ":main";
  NetworkOpenBranch badHead = branch();
  badHead.headRevisionId = "head";
  const QString changed = "Project or branch changed. Select it again.";
  const QString identity = "Cannot open: personal ZOFTA or canonical UUIDv7 identity is unavailable.";
  const NetworkOpenProject p = project();
  const NetworkOpenBranch b = branch();
  const struct {
    const char* name;
    // Null stands for an item that is gone. The other pointers refer to locals above, which must
    // outlive the loop.
    const NetworkOpenProject* project;
    const NetworkOpenBranch* branch;
    PersonalRepositoryTarget target;
    QString failure;
  } cases[] = {
      {"project gone", nullptr, &b, personal(), changed},
      {"branch gone", &p, nullptr, personal(), changed},
      {"demonstration project", &demo, &b, personal(), changed},
      {"no personal database", &p, &b, PersonalRepositoryTarget(), identity},
      {"project id not canonical", &badProject, &b, personal(), identity},
      {"branch id not a UUIDv7", &p, &badBranch, personal(), identity},
      {"HEAD id not a UUIDv7", &p, &badHead, personal(), identity},
  };
  for (const auto& c : cases)
    EXPECT_EQ(prepareNetworkOpenArguments(c.project, c.branch, c.target, {}).failure, c.failure) << c.name;

  // The same missing target gets a different text here than in the table, because this call has a
  // message of its own.
  EXPECT_EQ(networkOpenRequest(project(), PersonalRepositoryTarget(), {}).failure,
            "Select a personal ZOFTA in the Server Inspector.");
}

TEST(NetworkOpen, TheRequestNamesTheWorkingDatabaseAndWhetherACheckoutComesFirst) {
  // Without profiles the label falls back to a general one.
  NetworkOpenRequest request = networkOpenRequest(project(), personal(), {});
  EXPECT_TRUE(request.failure.isEmpty());
  EXPECT_EQ(request.workingName, "♛ Personal database");
  EXPECT_FALSE(request.remoteCheckout);

  ProjectServerProfile other;
  other.name = "Shared";
  ProjectServerProfile mine;
  mine.name = "Laptop";
  mine.personal = true;
  // The target's repository ends in 9fff and the project's in 9001, hence the checkout. The label
  // comes from the profile marked personal, although another one stands first in the list.
  request = networkOpenRequest(project(), personal("01890a5d-ac96-774b-bcce-b302099a9fff"), {other, mine});
  EXPECT_EQ(request.workingName, "♛ Laptop");
  EXPECT_TRUE(request.remoteCheckout);
}

TEST(NetworkOpen, ArgumentsCarryTheBranchAndItsSourceEndpoint) {
  const NetworkOpenProject p = project();
  NetworkOpenBranch unborn = branch();
  // An empty HEAD is accepted as an unborn branch, unlike the malformed "head" refused above.
  unborn.headRevisionId.clear();
  ProjectServerProfile source;
  source.repositoryId = kRepository;
  source.endpoint = " http://db.example:8080/ ";
  NetworkOpenArguments arguments = prepareNetworkOpenArguments(&p, &unborn, personal(), {source});
  ASSERT_TRUE(arguments.failure.isEmpty());
  EXPECT_EQ(arguments.branchId, kBranch);
  EXPECT_EQ(arguments.projectId, kProject);
  EXPECT_TRUE(arguments.headRevisionId.isEmpty());
  EXPECT_EQ(arguments.sourceEndpoint, " http://db.example:8080/ ");  // as stored
  EXPECT_EQ(arguments.projectName, "Town");
  ASSERT_TRUE(arguments.sourceProfile);

  // The old endpoint text stays set, so a loopback address in the result shows that the local path
  // was used instead.
  source.connectionType = "local";
  source.localPath = embeddedDatabase().target.localPath;
  source.personal = true;
  arguments = prepareNetworkOpenArguments(&p, &unborn, personal(), {source});
  EXPECT_TRUE(arguments.sourceEndpoint.startsWith("http://127.0.0.1:"))
      << arguments.sourceEndpoint.toStdString();

  // An unknown connection type yields no endpoint, even though the profile still has one stored.
  source.connectionType = "carrier pigeon";
  EXPECT_TRUE(prepareNetworkOpenArguments(&p, &unborn, personal(), {source}).sourceEndpoint.isEmpty());
  // A missing source profile is not a failure: callers can tell it only by the empty endpoint and
  // the unset sourceProfile.
  arguments = prepareNetworkOpenArguments(&p, &unborn, personal(), {});
  EXPECT_TRUE(arguments.failure.isEmpty());
  EXPECT_TRUE(arguments.sourceEndpoint.isEmpty());
  EXPECT_FALSE(arguments.sourceProfile);
}

}  // namespace
}  // namespace velto::app::test
