#include <velto/app/projects_client/personal_repository_storage.h>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

constexpr auto kId = "01890a5d-ac96-774b-bcce-b302099a8057";
const QString kEndpointMessage =
    QStringLiteral("Use an HTTP(S) ZOFTA root without credentials, query or fragment.");
const QString kIdentityMessage = QStringLiteral(
    "Personal ZOFTA identity has not been verified. Select it in Projects → Server Inspector.");

TEST(PersonalRepositoryProfileTest, EndpointAndIdentityRules) {
  struct Case {
    const char* endpoint;
    const char* id;
    const QString* message;  // null: accepted
  } cases[] = {
      {"https://db.example:8443/zofta/v1/", kId, nullptr},
      {"http://127.0.0.1:9000", kId, nullptr},
      {"http://127.0.0.1:9000/", kId, nullptr},
      {"http://127.0.0.1:9000/zofta/v1", kId, nullptr},
      {"HTTPS://db.example/", kId, nullptr},
      {"https://db.example/zofta", kId, &kEndpointMessage},
      {"https://user@db.example/", kId, &kEndpointMessage},
      {"https://user:secret@db.example/", kId, &kEndpointMessage},
      {"https://db.example/?", kId, &kEndpointMessage},
      {"https://db.example/?a=b", kId, &kEndpointMessage},
      {"https://db.example/#", kId, &kEndpointMessage},
      {"ftp://db.example/", kId, &kEndpointMessage},
      {"https:///zofta/v1", kId, &kEndpointMessage},
      {"", kId, &kEndpointMessage},
      {"https://db.example/", "01890A5D-AC96-774B-BCCE-B302099A8057", &kIdentityMessage},
      {"https://db.example/", "preview-local", &kIdentityMessage},
      {"https://db.example/?q", "preview-local", &kEndpointMessage},  // the endpoint's wins
  };
  for (const Case& c : cases) {
    QString error = QStringLiteral("untouched");
    const bool ok =
        validatePersonalRepositoryProfile({QString::fromUtf8(c.endpoint), QString::fromLatin1(c.id)}, &error);
    EXPECT_EQ(ok, c.message == nullptr) << c.endpoint << " " << c.id;
    EXPECT_EQ(error, c.message ? *c.message : QStringLiteral("untouched")) << c.endpoint;
  }
  EXPECT_FALSE(validatePersonalRepositoryProfile({QStringLiteral("ftp://x/"), QString()}));
}

}  // namespace
}  // namespace velto::app
