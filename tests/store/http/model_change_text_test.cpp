// The payload and key texts that the network routes share with the change lists: strict base64
// members and model key text.

#include "model_change_text.h"

#include <gtest/gtest.h>

namespace velto::zofta::http::detail {
namespace {

// Returns the message of the ProjectError that the call throws, after checking that its kind is
// Invalid. A call that throws nothing yields an empty string, which then fails the comparison with
// the expected message.
std::string refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProjectError& error) {
    EXPECT_EQ(error.kind(), ProjectErrorKind::Invalid);
    return error.what();
  }
  return "";
}

TEST(ModelChangeTextTest, PayloadMembersDecodeOnlyCanonicalBase64) {
  const std::pair<QJsonValue, QByteArray> accepted[] = {
      {"AQID", QByteArray("\x01\x02\x03", 3)},
      {"AQ==", QByteArray("\x01", 1)},
      {"", QByteArray()},
  };
  for (const auto& [text, bytes] : accepted) {
    EXPECT_EQ(decodePayload({{"payloadBase64", text}}, "payloadBase64"), bytes)
        << text.toString().toStdString();
  }
  // The last text has 8388612 characters, which is 4 * 2097153: its length is a multiple of four,
  // so padding is not what refuses it, and it lies one group of four above 8388608.
  const std::pair<QJsonValue, const char*> refused[] = {
      {QJsonValue(), "missing base64 payload"},
      {7, "missing base64 payload"},
      {"AQI", "invalid base64 payload"},
      {"AR==", "invalid base64 payload"},  // stray bits after the last byte
      {"AQID\n", "invalid base64 payload"},
      {"-_-_", "invalid base64 payload"},
      {QString(8388612, 'A'), "base64 payload exceeds size limit"},
  };
  for (const auto& [text, message] : refused) {
    // The init-capture gives the lambda an ordinary reference, since a structured binding cannot
    // be captured by name before C++20.
    EXPECT_EQ(refusal([&, &text = text] {
                decodePayload({{"payloadBase64", text}}, "payloadBase64");
              }),
              message)
        << text.toString().left(20).toStdString();
  }
  EXPECT_EQ(refusal([] { decodePayload({}, "payloadBase64"); }), "missing base64 payload");
}

TEST(ModelChangeTextTest, ModelKeysTravelAsLowerCaseHyphenatedText) {
  ModelKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Byte i repeats the hex digit i, so byte 10 becomes "aa" and a byte out of place shows in the
    // text.
    key[i] = static_cast<std::uint8_t>(i * 0x11);
  }
  EXPECT_EQ(modelKeyString(key), "00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_EQ(parseModelKey(modelKeyString(key)), key);
  EXPECT_EQ(encodePayload(Bytes{}), QString());
  EXPECT_EQ(encodePayload(Bytes{1, 2, 3}), QStringLiteral("AQID"));
}

}  // namespace
}  // namespace velto::zofta::http::detail
