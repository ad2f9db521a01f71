#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec_fingerprint.h>

#include <QDateTime>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

constexpr auto kValid = "01890a5d-ac96-774b-bcce-b302099a8057";

TEST(ZoftaIdentityTest, RecognisesOnlyCanonicalLowerCaseUuidV7) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {kValid, true},
      {"01890a5d-ac96-774b-8cce-b302099a8057", true},
      {"01890a5d-ac96-774b-9cce-b302099a8057", true},
      {"01890a5d-ac96-774b-acce-b302099a8057", true},
      {"01890A5D-ac96-774b-bcce-b302099a8057", false},  // upper-case digit
      {"01890a5d-ac96-674b-bcce-b302099a8057", false},  // version 6
      {"01890a5d-ac96-774b-ccce-b302099a8057", false},  // variant "c"
      {"{01890a5d-ac96-774b-bcce-b302099a8057}", false},
      {"01890a5dac96-774b-bcce-b302099a8057-", false},   // hyphen moved
      {"01890a5d-ac96-774b-bcce-b302099a805", false},    // 35 characters
      {"01890a5d-ac96-774b-bcce-b302099a80570", false},  // 37 characters
      {"01890a5d-ac96-774b-bcce-b302099a805g", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoftaIdentity::isUuidV7(QString::fromLatin1(c.text)), c.expected) << c.text;
  }
}

TEST(ZoftaIdentityTest, ShortLabels) {
  EXPECT_EQ(ZoftaIdentity::shortLabel(QString::fromLatin1(kValid)), QStringLiteral("b302099a8057"));
  EXPECT_EQ(ZoftaIdentity::shortLabel(QStringLiteral("main")), QStringLiteral("main"));
  EXPECT_EQ(ZoftaIdentity::shortLabel(QStringLiteral("abcdefghijklm")), QStringLiteral("abcdefghijkl"));
  EXPECT_EQ(ZoftaIdentity::shortLabel(QStringLiteral("01890a5d-ac96-674b-bcce-b302099a8057")),
            QStringLiteral("01890a5d-ac9"));
}

TEST(ZoftaIdentityTest, NewIdentifiersAreUuidV7CarryingTheirTime) {
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  const QString id = ZoftaIdentity::newUuidV7();
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(ZoftaIdentity::isUuidV7(id)) << id.toStdString();
  const QString hex = id.left(8) + id.mid(9, 4);
  bool ok = false;
  const qint64 millis = hex.toLongLong(&ok, 16);
  ASSERT_TRUE(ok);
  EXPECT_GE(millis, before);
  EXPECT_LE(millis, after);
  EXPECT_NE(ZoftaIdentity::newUuidV7(), id);
}

TEST(ModelCodecCompatibilityTest, ComparesTheAdvertisedFingerprintExactly) {
  const QString own = QString::fromLatin1(model::kModelCodecFingerprint);
  ASSERT_EQ(own.size(), 64);
  EXPECT_TRUE(ModelCodecCompatibility::error({{"modelCodecFingerprint", own}}).isEmpty());

  const QString unverifiable = QStringLiteral(
      "MODEL codec compatibility cannot be verified: ZOFTA does not advertise a fingerprint. "
      "Rebuild and restart ZOFTA.");
  EXPECT_EQ(ModelCodecCompatibility::error({}), unverifiable);
  EXPECT_EQ(ModelCodecCompatibility::error({{"modelCodecFingerprint", 42}}), unverifiable);
  EXPECT_EQ(ModelCodecCompatibility::error({{"modelCodecFingerprint", QJsonValue::Null}}), unverifiable);
  EXPECT_EQ(ModelCodecCompatibility::error({{"modelCodecFingerprint", ""}}), unverifiable);

  const QString upper = own.toUpper();
  EXPECT_EQ(ModelCodecCompatibility::error({{"modelCodecFingerprint", upper}}),
            QStringLiteral("MODEL codec mismatch between GUI and ZOFTA (GUI %1, ZOFTA %2). Rebuild "
                           "both against identical VELTO-SERVER-MODEL sources and restart both "
                           "processes.")
                .arg(own, upper));
}

}  // namespace
}  // namespace velto::app
