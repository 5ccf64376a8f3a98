#include "localmail/client_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error.h"
#include "localmail/mail_tool.h"
#include "platform/fixed_system_info.h"
#include "platform/mem_registry.h"

namespace vellumo::localmail {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string ErrorOf(std::string_view url) {
  try {
    (void)ParseTransportUrl(url);
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(TransportUrl, ReadsEveryKindOfTransport) {
  EXPECT_EQ(ParseTransportUrl("").kind, TransportKind::kNone);
  EXPECT_EQ(ParseTransportUrl(" None ").kind, TransportKind::kNone);

  TransportConfig smtp = ParseTransportUrl("SMTP://Mail.Example.com");
  EXPECT_EQ(smtp.kind, TransportKind::kSmtp);
  EXPECT_EQ(smtp.url, "smtp://mail.example.com:25");
  EXPECT_EQ(ParseTransportUrl("smtps://mail.example.com").url, "smtps://mail.example.com:465");
  EXPECT_EQ(ParseTransportUrl("smtp://127.0.0.1:2525/").url, "smtp://127.0.0.1:2525");
  EXPECT_EQ(ParseTransportUrl("smtp://[::1]:587").url, "smtp://[::1]:587");

  TransportConfig with_user = ParseTransportUrl("smtp://ann%40corp:p%3Ass@w0rd@host:587");
  EXPECT_EQ(with_user.user, "ann@corp");
  EXPECT_EQ(with_user.password, "p:ss@w0rd");
  EXPECT_EQ(with_user.url, "smtp://host:587");
  EXPECT_EQ(TransportUrl(with_user), "smtp://host:587");  // credentials are never shown

  TransportConfig sendmail = ParseTransportUrl("sendmail:/usr/sbin/sendmail -i \"-oX y\"");
  EXPECT_EQ(sendmail.kind, TransportKind::kSendmail);
  EXPECT_THAT(sendmail.sendmail_argv, ElementsAre("/usr/sbin/sendmail", "-i", "-oX y"));
  EXPECT_EQ(ParseTransportUrl(TransportUrl(sendmail)).sendmail_argv, sendmail.sendmail_argv);
}

TEST(TransportUrl, RejectsWhatCannotBeRightWithAClearText) {
  EXPECT_THAT(ErrorOf("smpt://host"), HasSubstr("unknown kind of transport"));
  EXPECT_THAT(ErrorOf("smtp://host:0"), HasSubstr("port"));
  EXPECT_THAT(ErrorOf("smtp://host:99999"), HasSubstr("port"));
  EXPECT_THAT(ErrorOf("smtp://host:2x"), HasSubstr("port"));
  EXPECT_THAT(ErrorOf("smtp://"), HasSubstr("host name"));
  EXPECT_THAT(ErrorOf("smtp://bad host"), HasSubstr("host name"));
  EXPECT_THAT(ErrorOf("smtp://host/path"), HasSubstr("path"));
  EXPECT_THAT(ErrorOf("smtp://u%4@host"), HasSubstr("escape"));
  EXPECT_THAT(ErrorOf("smtp://host\r\nRCPT"), HasSubstr("control"));
  EXPECT_THAT(ErrorOf("sendmail:"), HasSubstr("command is missing"));
  EXPECT_THAT(ErrorOf("smpt://host"), HasSubstr("smpt://host"));
}

TEST(ClientSettings, DefaultsComeFromTheSystemUserAndTheRegistryWins) {
  MemRegistry registry;
  FixedSystemInfo system;
  system.user_name = "ann";
  system.computer_name = "Desk.Example.COM";
  ClientConfig config = ReadClientConfig(registry, system);
  EXPECT_EQ(config.user_name, "ann");
  EXPECT_EQ(config.user_address, "ann@desk.example.com");
  EXPECT_EQ(config.version, "11.0.8312");
  EXPECT_EQ(config.editor_type, 0);
  EXPECT_EQ(ReadTransportConfig(registry).kind, TransportKind::kNone);

  registry.SetValue(kClientKey, "UserName", RegValue::String("Ann Example"));
  registry.SetValue(kClientKey, "UserAddress", RegValue::String("ann@example.com"));
  registry.SetValue(kClientKey, "Version", RegValue::String("9.0.0.2711"));
  registry.SetValue(kClientKey, "EditorType", RegValue::Dword(4));
  config = ReadClientConfig(registry, system);
  EXPECT_EQ(config.user_name, "Ann Example");
  EXPECT_EQ(config.user_address, "ann@example.com");
  EXPECT_EQ(config.version, "9.0.0.2711");
  EXPECT_EQ(config.editor_type, 4);
}

TEST(ClientSettings, TransportSettingsRoundTripAndBadValuesAreErrors) {
  MemRegistry registry;
  TransportConfig config =
      ConfigureTransport(registry, "smtp://u:url-pass@mail.example.com:587", "", "", "required");
  EXPECT_EQ(config.user, "u");
  EXPECT_EQ(config.starttls, StartTls::kRequired);
  EXPECT_EQ(ReadTransportConfig(registry), config);

  config = ConfigureTransport(registry, "smtp://mail.example.com", "other", "secret", "");
  const TransportConfig read = ReadTransportConfig(registry);
  EXPECT_EQ(read.user, "other");
  EXPECT_EQ(read.password, "secret");
  EXPECT_EQ(read.starttls, StartTls::kTry);

  ConfigureTransport(registry, "none", "", "", "");
  EXPECT_EQ(ReadTransportConfig(registry).user, "");  // old credentials do not linger
  EXPECT_THROW(ConfigureTransport(registry, "none", "u", "", ""), Error);
  EXPECT_THROW(ConfigureTransport(registry, "smtp://h", "", "", "sometimes"), Error);

  registry.SetValue(kClientKey, "VerifyTLS", RegValue::String("maybe"));
  EXPECT_THROW((void)ReadTransportConfig(registry), Error);
  registry.SetValue(kClientKey, "VerifyTLS", RegValue::String("False"));
  registry.SetValue(kClientKey, "TimeoutSeconds", RegValue::String("-5"));
  EXPECT_THROW((void)ReadTransportConfig(registry), Error);
  registry.SetValue(kClientKey, "TimeoutSeconds", RegValue::String("5"));
  EXPECT_FALSE(ReadTransportConfig(registry).verify_tls);
  EXPECT_EQ(ReadTransportConfig(registry).timeout_seconds, 5);
}

}  // namespace
}  // namespace vellumo::localmail
