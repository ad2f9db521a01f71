// The repository, project, branch, revision, history and revision graph routes end to end.

#include "http_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace velto::zofta::http::test {
namespace {

// One reply in two forms: parsed, to look at single fields, and as raw text, to compare whole
// documents byte for byte. A default Answer has status 0, which no HTTP reply carries.
struct Answer {
  int status = 0;
  QJsonObject body;
  std::string text;
  std::string retryAfter;
};

// GoogleTest builds a new fixture for each test, so each starts with its own server and
// repository, and fixed ids or names in one test cannot collide with those in another.
class HttpRoutes : public ::testing::Test {
protected:
  // The one way out to the server for the helpers below. A null body is sent as empty text, a GET
  // ignores the body, and any verb other than GET or POST goes out as PATCH.
  Answer call(const char* method, const std::string& path, const QJsonObject* body = nullptr,
              const httplib::Headers& headers = {}) {
    httplib::Client client = server.client();
    const std::string text = body ? compact(*body) : "";
    const std::string verb = method;
    httplib::Result result = verb == "GET"    ? client.Get(path, headers)
                             : verb == "POST" ? client.Post(path, headers, text, "application/json")
                                              : client.Patch(path, headers, text, "application/json");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A failed connection therefore yields the default Answer, and the
    // caller's status check fails as well.
    EXPECT_TRUE(result) << method << " " << path;
    if (!result) {
      return {};
    }
    return {result->status, jsonOf(result->body), result->body, result->get_header_value("Retry-After")};
  }
  Answer get(const std::string& path) { return call("GET", path); }
  Answer postJson(const std::string& path, const QJsonObject& body, const httplib::Headers& headers = {}) {
    return call("POST", path, &body, headers);
  }
  Answer patchJson(const std::string& path, const QJsonObject& body, const httplib::Headers& headers = {}) {
    return call("PATCH", path, &body, headers);
  }
  // Picks the text out of the error envelope. On a reply without an error object, Qt's lookups
  // give empty values, so the result is an empty string and the comparison fails without a crash.
  static std::string message(const Answer& answer) {
    return answer.body["error"].toObject()["message"].toString().toStdString();
  }
  std::string projectPath(const std::string& project) { return "/zofta/v1/projects/" + project; }

  TestServer server;
};

// Follows the role from unconfigured to shared. Once chosen, the same choice may be repeated but a
// different one is refused.
TEST_F(HttpRoutes, RepositoryIdentityRoleAndReadiness) {
  const std::string id = server.service().repositoryId();
  const Answer identity = get("/zofta/v1/repository");
  EXPECT_EQ(identity.body["repositoryId"].toString().toStdString(), id);
  EXPECT_EQ(identity.body["modelCodecFingerprint"].toString().size(), 64);

  const Answer tracking = get("/zofta/v1/repository/tracking");
  EXPECT_EQ(tracking.body["role"].toString(), "unconfigured");
  EXPECT_TRUE(tracking.body["remotes"].toArray().isEmpty());
  EXPECT_TRUE(tracking.body["tracking"].toArray().isEmpty());

  // A valid id of some other repository gives a 409 conflict, while the malformed "nope" below
  // gives invalid_request: the format is checked apart from the match.
  const QJsonObject other{{"expectedRepositoryId", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"},
                          {"role", "shared"}};
  const Answer mismatch = postJson("/zofta/v1/repository/role", other);
  EXPECT_EQ(mismatch.status, 409);
  EXPECT_EQ(mismatch.text, envelope("conflict", "repository identity changed"));
  EXPECT_EQ(
      postJson("/zofta/v1/repository/role", {{"expectedRepositoryId", "nope"}, {"role", "shared"}}).text,
      envelope("invalid_request", "expectedRepositoryId must be a UUIDv7"));
  EXPECT_EQ(message(postJson("/zofta/v1/repository/role",
                             {{"expectedRepositoryId", QString::fromStdString(id)}, {"role", "public"}})),
            "role must be private or shared");
  const QJsonObject shared{{"expectedRepositoryId", QString::fromStdString(id)}, {"role", "shared"}};
  // Sent twice on purpose: a client that lost the first reply can repeat the request and gets the
  // same 200 and the same document.
  for (int i = 0; i < 2; ++i) {
    const Answer chosen = postJson("/zofta/v1/repository/role", shared);
    EXPECT_EQ(chosen.status, 200);
    EXPECT_EQ(chosen.text, compact({{"repositoryId", QString::fromStdString(id)}, {"role", "shared"}}));
  }
  QJsonObject toPrivate = shared;
  toPrivate["role"] = "private";
  const Answer refused = postJson("/zofta/v1/repository/role", toPrivate);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(message(refused), "repository role already configured");
  // Read back after the refusal to show that the failed change to private left the stored role
  // alone.
  EXPECT_EQ(get("/zofta/v1/repository/tracking").body["role"].toString(), "shared");
  EXPECT_EQ(get("/zofta/v1/ready").text, R"({"status":"ready"})");
}

// Takes projects through creation, refusals, listing and renaming. The steps build on each other:
// the list count depends on the refusals creating nothing, and each rename expects the name left
// by the one before.
TEST_F(HttpRoutes, ProjectsAreCreatedListedReadAndRenamed) {
  const Answer created = postJson("/zofta/v1/projects", {{"name", "Zone A"}, {"author", author()}});
  ASSERT_EQ(created.status, 201);
  const std::string project = created.body["id"].toString().toStdString();
  // Asked of the service directly, so the effect of the HTTP call is checked without relying on
  // another route.
  const std::vector<RevisionGraphRevision> first =
      server.service().history(project, "main", 10, std::nullopt);
  // Creating a project that is not unborn also writes its first revision, with a message made from
  // the project's name when none is given.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].message, "Create project Zone A");

  struct Case {
    QJsonObject body;
    const char* message;
  };
  // Each body is wrong in one way, so the message shows which rule refused it. Two bodies differ
  // just in the type of unborn: null and the string "true" are both refused, so null does not
  // count as false.
  const std::vector<Case> refusals = {
      {{{"name", "b"}}, "missing author object"},
      {{{"name", "b"}, {"unborn", true}, {"message", "m"}},
       "an unborn project has no first revision to give an author or message"},
      {{{"name", "b"}, {"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}},
       "a caller-chosen project id requires unborn: true"},
      {{{"name", "b"}, {"unborn", QJsonValue()}}, "unborn must be a boolean"},
      {{{"name", "b"}, {"unborn", "true"}}, "unborn must be a boolean"},
      {{{"name", "b"}, {"author", QJsonObject{{"id", "x"}, {"name", "n"}, {"role", "r"}}}},
       "unknown JSON field"},
      {{{"name", "b"}, {"author", author()}, {"message", ""}},
       "commit message must be 1..65536 bytes of UTF-8; tab and newline are the only allowed control "
       "characters"},
  };
  for (const Case& refusal : refusals) {
    const Answer answer = postJson("/zofta/v1/projects", refusal.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(message(answer), refusal.message);
  }

  // A project id may be chosen by the caller only together with unborn: true, as one of the
  // refusals above shows.
  const QJsonObject chosen{
      {"name", "Zone B"}, {"unborn", true}, {"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70"}};
  EXPECT_EQ(postJson("/zofta/v1/projects", chosen).status, 201);
  // The same id and name again return the existing project, which makes the request repeatable.
  // The same id with another name, further down, is a conflict and not a rename.
  EXPECT_EQ(postJson("/zofta/v1/projects", chosen).text,
            compact({{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70"}, {"name", "Zone B"}}));
  QJsonObject renamedChosen = chosen;
  renamedChosen["name"] = "Zone C";
  EXPECT_EQ(postJson("/zofta/v1/projects", renamedChosen).status, 409);

  // Two entries, Zone A and Zone B: neither the seven refused bodies nor the repeated and
  // conflicting requests added a project.
  const QJsonArray listed = get("/zofta/v1/projects").body["projects"].toArray();
  ASSERT_EQ(listed.size(), 2);
  // The list is in ascending order of id, not in order of name or creation.
  EXPECT_LT(listed[0].toObject()["id"].toString(), listed[1].toObject()["id"].toString());

  EXPECT_EQ(get(projectPath(project)).body["name"].toString(), "Zone A");
  // Ids are taken in lower case; the same id in capitals is refused as malformed and not looked
  // up.
  EXPECT_EQ(message(get(projectPath(QString::fromStdString(project).toUpper().toStdString()))),
            "invalid project UUID");
  // Well formed but unknown, hence 404 and not the format error above.
  EXPECT_EQ(get(projectPath("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71")).status, 404);

  // A rename carries the name the client last saw. Zone X does not match the stored Zone A, so the
  // change is refused and cannot overwrite another client's rename.
  const Answer stale = patchJson(projectPath(project), {{"name", "Zone D"}, {"expectedName", "Zone X"}});
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(message(stale), "project name was changed by another client");
  const Answer renamed = patchJson(projectPath(project), {{"name", "Zone D"}, {"expectedName", "Zone A"}});
  EXPECT_EQ(renamed.text, compact({{"id", QString::fromStdString(project)}, {"name", "Zone D"}}));
  // The expected name is right here, so the refusal comes from the pin alone.
  const Answer pinned =
      patchJson(projectPath(project), {{"name", "Zone E"}, {"expectedName", "Zone D"}},
                {{"X-VELTO-Expected-Repository-Id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}});
  EXPECT_EQ(pinned.text, envelope("repository_mismatch", "repository identity changed"));
  // Still expects Zone D, which succeeds because the request with the wrong pin had not renamed
  // anything.
  const Answer rightPin = patchJson(projectPath(project), {{"name", "Zone E"}, {"expectedName", "Zone D"}},
                                    {{"X-VELTO-Expected-Repository-Id", server.service().repositoryId()}});
  EXPECT_EQ(rightPin.status, 200);
}

// Sets up a project under a given id, then checks out an unborn branch in it, which needs the
// repository role to be private first.
TEST_F(HttpRoutes, CloneTargetAndUnbornCheckout) {
  const std::string project = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a72";
  EXPECT_EQ(postJson("/zofta/v1/projects/clone-target",
                     {{"projectId", QString::fromStdString(project)}, {"name", "C"}})
                .text,
            compact({{"id", QString::fromStdString(project)}, {"name", "C"}}));
  const QJsonObject checkout{{"branchId", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a73"}, {"name", "main"}};
  // No role has been chosen yet, and that is enough for a refusal: unconfigured does not count as
  // private.
  const Answer unconfigured = postJson(projectPath(project) + "/unborn-checkout", checkout);
  EXPECT_EQ(unconfigured.status, 409);
  EXPECT_EQ(message(unconfigured), "unborn checkout requires a private repository");
  server.service().configureRepositoryRole(RepositoryRole::Private);
  // Repeating the checkout with the same branch id and name gives the same 200 and document. The
  // revision stays null because the branch has no commit.
  for (int i = 0; i < 2; ++i) {
    const Answer answer = postJson(projectPath(project) + "/unborn-checkout", checkout);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.text, compact({{"branch", "main"},
                                    {"branchId", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a73"},
                                    {"revision", QJsonValue()}}));
  }
}

// Walks through the life of branches in one project: unborn, forked, tagged, renamed, deleted and
// truncated. Later steps rely on the names and heads left by earlier ones, so a step added in
// between must not move main or change the branch list.
TEST_F(HttpRoutes, BranchesAreCreatedRenamedDescribedAndRemoved) {
  // Two edits on top of the creation revision give main three revisions, the count the truncation
  // steps below depend on.
  const std::string project = makeProject(server.service(), 2);
  const std::string base = projectPath(project);
  const RevisionId mainHead = server.service().head(project, "main");
  const std::string mainId = server.service().branchId(project, "main")->toString();

  // An unborn branch exists with a branch id but without a head, so the revision id is null in the
  // reply and again at its head route.
  const Answer unborn = postJson(base + "/branches", {{"name", "draft"}, {"unborn", true}});
  ASSERT_EQ(unborn.status, 201);
  EXPECT_TRUE(unborn.body["id"].isNull());
  EXPECT_EQ(unborn.body["description"].toString(), "");
  EXPECT_TRUE(unborn.body["tags"].toArray().isEmpty());
  EXPECT_EQ(get(base + "/branches/draft/head").text, R"({"id":null})");

  // Forking by branch id starts the new branch at the head of main and remembers where it came
  // from, so no revision has to be named.
  const Answer forked =
      postJson(base + "/branches", {{"name", "study"}, {"fromBranchId", QString::fromStdString(mainId)}});
  ASSERT_EQ(forked.status, 201);
  EXPECT_EQ(forked.body["id"].toString().toStdString(), mainHead.toString());
  EXPECT_EQ(forked.body["originBranchId"].toString().toStdString(), mainId);
  const std::string studyId = forked.body["branchId"].toString().toStdString();

  struct Case {
    QJsonObject body;
    const char* message;
  };
  // The limits are met from just outside. The description limit counts bytes: 200 euro signs are
  // 200 characters but 600 bytes in UTF-8, over 512. The long tag list holds thirteen entries, the
  // last a number, and the reply names the count, so the count is checked before the types.
  const std::vector<Case> refusals = {
      {{{"name", "x"}, {"unborn", true}, {"revision", QJsonValue()}},
       "unborn branch cannot have an origin revision"},
      {{{"name", "x"}, {"unborn", false}, {"tags", QJsonArray()}},
       "branch metadata is supported for unborn creation only"},
      {{{"name", "x"}, {"unborn", "true"}}, "unborn must be boolean"},
      {{{"name", "x"}}, "missing or invalid string field"},
      {{{"name", "x"}, {"unborn", true}, {"description", QString(513, 'd')}},
       "branch description exceeds 512 UTF-8 bytes"},
      {{{"name", "x"}, {"unborn", true}, {"description", QString(200, QChar(0x20AC))}},
       "branch description exceeds 512 UTF-8 bytes"},
      {{{"name", "x"},
        {"unborn", true},
        {"tags", QJsonArray{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", 5}}},
       "too many branch tags"},
      {{{"name", "x"}, {"unborn", true}, {"tags", QJsonArray{""}}}, "invalid or duplicate branch tag"},
      {{{"name", "x"}, {"unborn", true}, {"tags", QJsonArray{QString(33, 't')}}},
       "invalid or duplicate branch tag"},
      {{{"name", "x"}, {"unborn", true}, {"tags", QJsonArray{"a\nb"}}}, "invalid or duplicate branch tag"},
      {{{"name", "x"}, {"unborn", true}, {"tags", QJsonArray{"a", "a"}}}, "invalid or duplicate branch tag"},
  };
  for (const Case& refusal : refusals) {
    const Answer answer = postJson(base + "/branches", refusal.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(message(answer), refusal.message);
  }
  // The accepted counterpart to the refusals: twelve tags, one of them 32 characters long, and a
  // description of exactly 512 bytes.
  QJsonArray twelve;
  for (int i = 0; i < 12; ++i) {
    twelve.append(i == 0 ? QString(32, 'T') : QString("t%1").arg(i));
  }
  // "Tag" and "tag" stand side by side to show that the duplicate check respects letter case.
  twelve[1] = "Tag";
  twelve[2] = "tag";
  const Answer tagged =
      postJson(base + "/branches",
               {{"name", "tagged"}, {"unborn", true}, {"tags", twelve}, {"description", QString(512, 'd')}});
  ASSERT_EQ(tagged.status, 201);
  // Arrays compare in order, so the tags must come back in the sequence they were sent.
  EXPECT_EQ(tagged.body["tags"].toArray(), twelve);

  // By id: read, re-describe (a missing description and tags clear them), rename by name.
  const std::string taggedId = tagged.body["branchId"].toString().toStdString();
  const Answer byId = get(base + "/branch-ids/" + taggedId);
  EXPECT_EQ(byId.body["tags"].toArray(), twelve);
  EXPECT_TRUE(byId.body["revision"].isNull());
  EXPECT_TRUE(byId.body["recordHash"].isNull());
  // Keeping the same name is allowed on this route, since it may be called to change the
  // description or tags alone.
  EXPECT_EQ(
      patchJson(base + "/branch-ids/" + taggedId, {{"expectedName", "tagged"}, {"name", "tagged"}}).status,
      200);
  EXPECT_TRUE(get(base + "/branch-ids/" + taggedId).body["tags"].toArray().isEmpty());
  // An unknown but well-formed branch id is reported as not found; "nope" below fails on its form
  // before any lookup.
  EXPECT_EQ(get(base + "/branch-ids/0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a74").text,
            envelope("not_found", "branch UUIDv7 not found"));
  EXPECT_EQ(message(get(base + "/branch-ids/nope")), "UUIDv7 project and branch required");
  // A branch with commits carries a record hash, where the unborn branch above gave null.
  const Answer studyHead = get(base + "/branch-ids/" + studyId);
  EXPECT_EQ(studyHead.body["recordHash"].toString().size(), 64);
  EXPECT_EQ(studyHead.body["forkRevisionId"].toString().toStdString(), mainHead.toString());

  // Renaming by name wants the head as a string, so null is refused here, unlike in the delete
  // request below, where null stands for an unborn branch.
  EXPECT_EQ(message(patchJson(base + "/branches/study", {{"name", "s2"}, {"expectedHead", QJsonValue()}})),
            "missing or invalid string field");
  // The head the client saw goes along with the new name, and the reply repeats it: a rename does
  // not move the branch.
  const Answer renamed =
      patchJson(base + "/branches/study",
                {{"name", "s2"}, {"expectedHead", QString::fromStdString(mainHead.toString())}});
  EXPECT_EQ(renamed.text, compact({{"head", QString::fromStdString(mainHead.toString())}, {"name", "s2"}}));
  // Unlike the route by id, this one has nothing to change but the name, so giving the current one
  // is an error.
  EXPECT_EQ(
      message(patchJson(base + "/branches/s2",
                        {{"name", "s2"}, {"expectedHead", QString::fromStdString(mainHead.toString())}})),
      "branch rename must change the name");

  // Delete and truncate confirm the head the client saw.
  EXPECT_EQ(message(postJson(base + "/branch-ids/" + studyId + "/delete", {})),
            "missing expectedHead (use null for unborn branches)");
  // Null is accepted as a value for expectedHead, so the complaint moves on to the next field. A
  // missing key and a null are different things to this route.
  EXPECT_EQ(message(postJson(base + "/branch-ids/" + studyId + "/delete", {{"expectedHead", QJsonValue()}})),
            "discardWorkingCopies must be boolean");
  // Null claims that the branch is unborn, but it has a head, so the claim fails as out of date
  // and nothing is deleted.
  const Answer wrongHead = postJson(base + "/branch-ids/" + studyId + "/delete",
                                    {{"expectedHead", QJsonValue()}, {"discardWorkingCopies", false}});
  EXPECT_EQ(wrongHead.status, 409);
  EXPECT_EQ(message(wrongHead), "branch HEAD changed since confirmation");
  // Still addressed by the id learned at the fork, although the branch has been renamed to s2
  // since: the id survives a rename.
  EXPECT_EQ(postJson(base + "/branch-ids/" + studyId + "/delete",
                     {{"expectedHead", QString::fromStdString(mainHead.toString())},
                      {"discardWorkingCopies", false}})
                .text,
            compact({{"branchId", QString::fromStdString(studyId)}, {"deleted", true}}));
  // The list is sorted by name, and s2 is gone while main, which it was forked from, remains.
  EXPECT_EQ(server.service().listBranches(project), (std::vector<std::string>{"draft", "main", "tagged"}));

  // History runs from newest to oldest: element 0 is the head and element 2 the first revision.
  const std::vector<RevisionGraphRevision> history =
      server.service().history(project, "main", 10, std::nullopt);
  ASSERT_EQ(history.size(), 3u);
  // The cut starts at firstRemoved and runs up to the head. Naming the head itself removes one
  // revision, and main then stands on element 1.
  const Answer cut = postJson(base + "/branch-ids/" + mainId + "/truncate",
                              {{"expectedHead", QString::fromStdString(mainHead.toString())},
                               {"firstRemoved", QString::fromStdString(history[0].id.toString())},
                               {"discardWorkingCopies", false}});
  EXPECT_EQ(
      cut.text,
      compact({{"branchDeleted", false}, {"branchId", QString::fromStdString(mainId)}, {"deleted", true}}));
  EXPECT_EQ(server.service().head(project, "main"), history[1].id);
  // The expected head is now element 1, because the first cut moved it. Starting at the oldest
  // revision leaves nothing, so the branch itself goes, which the reply reports as branchDeleted.
  const Answer all = postJson(base + "/branch-ids/" + mainId + "/truncate",
                              {{"expectedHead", QString::fromStdString(history[1].id.toString())},
                               {"firstRemoved", QString::fromStdString(history[2].id.toString())},
                               {"discardWorkingCopies", true}});
  EXPECT_EQ(all.body["branchDeleted"].toBool(), true);
  EXPECT_EQ(get(base + "/branches").text, R"({"branches":["draft","tagged"]})");
}

// Covers reading single revisions, changing their display message, and paging through history, all
// on one chain of four revisions.
TEST_F(HttpRoutes, RevisionsHistoryAndDisplayMessages) {
  // Three edits plus the creation revision make four; element 0 is the newest and element 3 the
  // root.
  const std::string project = makeProject(server.service(), 3);
  const std::string base = projectPath(project);
  const std::vector<RevisionGraphRevision> chain =
      server.service().history(project, "main", 10, std::nullopt);
  ASSERT_EQ(chain.size(), 4u);
  const std::string head = chain[0].id.toString();
  const std::string root = chain[3].id.toString();

  const Answer revision = get(base + "/revisions/" + head);
  // The exact number of fields is fixed, so adding or dropping one in the reply fails here and has
  // to be a deliberate change.
  EXPECT_EQ(revision.body.keys().size(), 11);
  EXPECT_EQ(revision.body["message"].toString(), "edit");
  EXPECT_EQ(revision.body["originalMessage"].toString(), "edit");
  // The time travels as a decimal string and not as a JSON number, so a reader has to parse it, as
  // the next check does.
  EXPECT_TRUE(revision.body["committedAtMs"].isString());
  EXPECT_EQ(revision.body["committedAtMs"].toString().toLongLong(), chain[0].committedAtMs);
  EXPECT_EQ(revision.body["parents"].toArray(), QJsonArray{QString::fromStdString(chain[1].id.toString())});
  EXPECT_EQ(revision.body["recordHash"].toString().toStdString(), toHex(chain[0].recordHash));
  // A root has two empty arrays and not missing fields, so clients can walk parents without a
  // special case.
  const Answer rootRevision = get(base + "/revisions/" + root);
  EXPECT_TRUE(rootRevision.body["parents"].toArray().isEmpty());
  EXPECT_TRUE(rootRevision.body["parentRecordHashes"].toArray().isEmpty());
  EXPECT_EQ(message(get(base + "/revisions/0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a75")), "revision not found");
  // Both ids in this path are malformed, and the reply names the revision: that error takes
  // precedence over the project's.
  EXPECT_EQ(message(get("/zofta/v1/projects/bad/revisions/bad")), "revision ID must be a valid UUIDv7");

  const std::string messagePath = base + "/revisions/" + head + "/message";
  EXPECT_EQ(patchJson(messagePath, {{"expectedMessage", "edit"}, {"message", "Pipe renewal"}}).text,
            compact({{"message", "Pipe renewal"}, {"revision", QString::fromStdString(head)}}));
  // The expected message is still the old one, so this counts as a change made without seeing the
  // first. It gets 409 and Pipe renewal stays.
  const Answer again = patchJson(messagePath, {{"expectedMessage", "edit"}, {"message", "Other"}});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(message(again), "revision display message changed");
  EXPECT_EQ(message(patchJson(messagePath, {{"expectedMessage", "Pipe renewal"}, {"message", "   "}})),
            "commit message cannot be whitespace only");
  // An extra field is refused even beside valid ones, so a client cannot believe it changed the
  // author.
  EXPECT_EQ(message(patchJson(messagePath,
                              {{"expectedMessage", "Pipe renewal"}, {"message", "x"}, {"author", "a"}})),
            "unknown JSON field");
  // Only the shown message differs now. The original message and the record hash are as before, so
  // anything that refers to the revision by its hash still holds.
  const Answer shown = get(base + "/revisions/" + head);
  EXPECT_EQ(shown.body["message"].toString(), "Pipe renewal");
  EXPECT_EQ(shown.body["originalMessage"].toString(), "edit");
  EXPECT_EQ(shown.body["recordHash"], revision.body["recordHash"]);

  // Takes the query with its leading question mark; an empty string asks for the default page.
  const auto page = [&](const std::string& query) { return get(base + "/branches/main/history" + query); };
  EXPECT_EQ(page("").body["revisions"].toArray().size(), 4);
  // History shows the changed display message, the same as the single revision route does.
  EXPECT_EQ(page("").body["revisions"].toArray()[0].toObject()["message"].toString(), "Pipe renewal");
  const QJsonArray firstTwo = page("?limit=2").body["revisions"].toArray();
  ASSERT_EQ(firstTwo.size(), 2);
  // The cursor is the last id of the previous page and is not included again: two revisions, then
  // the other two, the last being the root.
  const QJsonArray rest = page("?limit=1000&after=" + firstTwo[1].toObject()["id"].toString().toStdString())
                              .body["revisions"]
                              .toArray();
  ASSERT_EQ(rest.size(), 2);
  EXPECT_EQ(rest[1].toObject()["id"].toString().toStdString(), root);
  // Nothing lies behind the root, so the answer is an empty page and not an error; a client may
  // stop on that.
  EXPECT_EQ(page("?after=" + root).text, R"({"revisions":[]})");
  // Valid limits run from 1 to 1000. The list holds the neighbours on both sides, a sign, a
  // fraction, plain text, and 4294967296, which is 2 to the power of 32 and does not fit in 32
  // bits.
  for (const char* limit : {"0", "1001", "-1", "1.5", "abc", "4294967296"}) {
    EXPECT_EQ(message(page(std::string("?limit=") + limit)), "invalid history limit") << limit;
  }
  EXPECT_EQ(message(page("?limit=1&limit=2")), "query parameter given more than once");
  // An empty value is not treated as an absent one: it is read as an id and fails, where leaving
  // the parameter out would start at the head.
  EXPECT_EQ(message(page("?after=")), "revision ID must be a valid UUIDv7");
  ASSERT_EQ(postJson(base + "/branches", {{"name", "empty"}, {"unborn", true}}).status, 201);
  // No head means an empty page. With a cursor it is an error, because no revision can lie on the
  // history of a branch without commits.
  EXPECT_EQ(get(base + "/branches/empty/history").text, R"({"revisions":[]})");
  EXPECT_EQ(message(get(base + "/branches/empty/history?after=" + root)),
            "unborn branch cannot have a history cursor");
}

// Pages through the graph two revisions at a time while main gains a commit, then tries damaged
// and misplaced cursors against the same route.
TEST_F(HttpRoutes, GraphCursorsStayStableWhileBranchesMove) {
  // Four edits and the creation revision make five, so a limit of 2 gives pages of 2, 2 and 1.
  const std::string project = makeProject(server.service(), 4);
  const std::string graph = projectPath(project) + "/revision-graph";
  const Answer first = get(graph + "?limit=2");
  ASSERT_EQ(first.status, 200);
  EXPECT_FALSE(first.body["complete"].toBool());
  const std::string cursor = first.body["nextCursor"].toString().toStdString();
  ASSERT_FALSE(cursor.empty());

  // The branch moves; the walk keeps its snapshot.
  commitOn(server.service(), project, "main");
  // Collects the ids over the whole walk, beginning with the page fetched before the commit.
  std::vector<QString> ids;
  for (const QJsonValue& revision : first.body["revisions"].toArray()) {
    ids.push_back(revision.toObject()["id"].toString());
  }
  std::string next = cursor;
  while (!next.empty()) {
    const Answer page = get(graph + "?limit=2&cursor=" + next);
    ASSERT_EQ(page.status, 200) << page.text;
    // The heads must match those of the first page; the new commit would show up here if later
    // pages read the current branches.
    EXPECT_EQ(page.body["heads"], first.body["heads"]);
    // Using a cursor does not spend it: the same request gives the same text again, so a client
    // can retry a page whose reply was lost.
    EXPECT_EQ(get(graph + "?limit=2&cursor=" + next).text, page.text);
    for (const QJsonValue& revision : page.body["revisions"].toArray()) {
      ids.push_back(revision.toObject()["id"].toString());
    }
    // An empty string ends the loop. The next check ties the two fields together: nextCursor is
    // null exactly when complete is true.
    next = page.body["complete"].toBool() ? "" : page.body["nextCursor"].toString().toStdString();
    EXPECT_EQ(page.body["complete"].toBool(), page.body["nextCursor"].isNull());
  }
  // 2 + 2 + 1 gives the five revisions of the snapshot, without the commit made during the walk.
  EXPECT_EQ(ids.size(), 5u);
  // Without a cursor a new snapshot is taken, and it holds all six.
  const Answer fresh = get(graph);
  EXPECT_TRUE(fresh.body["complete"].toBool());
  EXPECT_EQ(fresh.body["revisions"].toArray().size(), 6);

  // Any changed byte of payload or tag, another project, bad text and bad limits.
  for (std::size_t at : {std::size_t{0}, cursor.size() / 2, cursor.size() - 2}) {
    std::string edited = cursor;
    // Swapping to B when the character is already A makes sure the edited cursor really differs
    // from the valid one.
    edited[at] = edited[at] == 'A' ? 'B' : 'A';
    EXPECT_EQ(message(get(graph + "?cursor=" + edited)), "UUIDv7 graph cursor expired or invalid") << at;
  }
  // The cursor is intact here but belongs to another project. It gets past the check that caught
  // the edited ones and fails on its fields.
  const std::string other = makeProject(server.service(), 0, "other");
  EXPECT_EQ(message(get(projectPath(other) + "/revision-graph?cursor=" + cursor)),
            "invalid UUIDv7 graph cursor fields");
  // The %3D is decoded to an equals sign, which is not among the characters a cursor may have.
  EXPECT_EQ(message(get(graph + "?cursor=" + cursor + "%3D")), "invalid UUIDv7 graph cursor characters");
  EXPECT_EQ(message(get(graph + "?cursor=")), "invalid UUIDv7 graph cursor size");
  // Right characters and an acceptable size, so it fails at a later check, with a message
  // different from the two above.
  EXPECT_EQ(message(get(graph + "?cursor=" + std::string(43, 'A'))), "invalid UUIDv7 graph cursor");
  EXPECT_EQ(message(get(graph + "?cursor=" + cursor + "&cursor=" + cursor)),
            "query parameter given more than once");
  EXPECT_EQ(message(get(graph + "?limit=0")), "invalid graph limit");
  EXPECT_EQ(message(get(graph + "?limit=1001")), "invalid graph limit");
  EXPECT_EQ(get(graph + "?limit=1000").status, 200);
  EXPECT_EQ(message(get("/zofta/v1/projects/nope/revision-graph")), "UUIDv7 project required");
}

// A page goes out gzip-coded to a client that takes gzip, and plain to one that does not (Brotli
// included); decoded, it is the same document either way.
TEST_F(HttpRoutes, GraphPagesAreGzipCodedForClientsThatTakeIt) {
  // Thirty edits and the creation revision give the 31 that the uncoded page must list.
  const std::string project = makeProject(server.service(), 30);
  const std::string graph = projectPath(project) + "/revision-graph?limit=1000";
  // Fetched with identity to serve as the reference text that each of the other replies is
  // compared with.
  const Answer plain = call("GET", graph, nullptr, {{"Accept-Encoding", "identity"}});
  ASSERT_EQ(plain.status, 200) << plain.text;
  ASSERT_EQ(plain.body["revisions"].toArray().size(), 31);
  struct Case {
    const char* accepted;
    bool gzip;
  };
  // A weight of q=0 is a refusal although the name gzip is present. The star covers codings not
  // named, so "deflate, *" allows gzip. Names match in any letter case, and a weight of 0.5 is
  // still an acceptance.
  const Case cases[] = {
      {"gzip, deflate, br", true}, {"br", false},         {"gzip;q=0, br", false},
      {"deflate, *", true},        {"GZIP; q=0.5", true}, {"identity", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted);
    httplib::Client client = server.client();
    const httplib::Result result = client.Get(graph, {{"Accept-Encoding", c.accepted}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // The count catches a header set twice, which reading the value alone would not show.
    EXPECT_EQ(result->get_header_value_count("Content-Encoding"), c.gzip ? 1u : 0u);
    EXPECT_EQ(result->get_header_value("Content-Encoding"), c.gzip ? "gzip" : "");
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(result->body, plain.text);  // decoded by the client
  }
}

// Qt's client offers "zstd, br, gzip, deflate"; left to the HTTP library, every JSON reply would go
// out Brotli-coded at its slowest setting. Replies from a route, from the frame checks before it
// and from the library's own refusals go out as made, the same bytes a client offering nothing
// gets; only the graph pages code themselves.
TEST_F(HttpRoutes, JsonRepliesGoOutAsMadeWhateverCodingTheClientOffers) {
  const std::string project = makeProject(server.service(), 3);
  const std::string host = "Host: 127.0.0.1\r\n";
  const std::string offered = "Accept-Encoding: zstd, br, gzip, deflate\r\n";
  // Each row comes from a different source: two served routes, a route that refuses, an unknown
  // path, and a path of over 9000 characters that the library turns down with 414 before routing.
  const struct {
    const char* name;
    std::string head;  // the request line
    int status;
  } cases[] = {
      {"route", "GET /zofta/v1/projects HTTP/1.1\r\n", 200},
      {"project", "GET " + projectPath(project) + " HTTP/1.1\r\n", 200},
      {"refused by the route", "GET /zofta/v1/projects/nope HTTP/1.1\r\n", 400},
      {"no such route", "GET /zofta/v1/nothing-here HTTP/1.1\r\n", 404},
      {"refused by the library", "GET /zofta/v1/" + std::string(9000, 'a') + " HTTP/1.1\r\n", 414},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Raw requests are used because the client library would decode a coded body and hide the
    // difference. The two requests are the same but for the Accept-Encoding line.
    RawReply bare = rawRequest(server.port(), c.head + host + "\r\n", 0);
    RawReply coded = rawRequest(server.port(), c.head + host + offered + "\r\n", 0);
    EXPECT_EQ(bare.status, c.status);
    EXPECT_EQ(coded.status, c.status);
    EXPECT_EQ(coded.headers.count("content-encoding"), 0u);
    EXPECT_EQ(coded.headers["content-type"], bare.headers["content-type"]);
    EXPECT_EQ(coded.body, bare.body);
    // Two empty bodies would also be equal, so the comparison above needs this check to mean
    // anything.
    EXPECT_FALSE(coded.body.empty());
  }
  // The counterpart: the same offer to the graph route is answered in gzip, even though zstd and
  // br come first in the list.
  RawReply page =
      rawRequest(server.port(),
                 "GET " + projectPath(project) + "/revision-graph HTTP/1.1\r\n" + host + offered + "\r\n", 0);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.headers["content-encoding"], "gzip");
}
}  // namespace
}  // namespace velto::zofta::http::test
