// The mail commands: send, sendmail, folders, items, show, contacts import, transport. Each opens
// the local mail client of the home and hands over to localmail/mail_tool.h.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "addin/connect.h"
#include "base/error.h"
#include "localmail/local_client.h"
#include "localmail/local_mail_item.h"
#include "localmail/mail_tool.h"
#include "localmail/sendmail_args.h"
#include "localmail/transport.h"
#include "posix/heap.h"
#include "posix/posix_processes.h"
#include "programs/vellumo/addin_registration.h"
#include "programs/vellumo/commands.h"

namespace vellumo::program {
namespace {

using localmail::LocalMailClient;

// Exit codes of `vellumo send` beyond those of commands.h.
constexpr int kExitCancelled = 3;
constexpr int kExitQueued = 4;

int64_t QueueTimeNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// SMTP goes through its module, so only a send over SMTP loads libcurl.
std::function<std::unique_ptr<localmail::Transport>(const localmail::TransportConfig&)>
TransportMaker(RealPlatform& platform) {
  return [&platform](const localmail::TransportConfig& config) {
    if (config.kind == localmail::TransportKind::kSmtp) {
      return platform.modules().MakeSmtpTransport(config);
    }
    return localmail::MakeTransport(config, platform.env().processes);
  };
}

// The one place the program opens the mail client. Components that take part in sending (the
// add-in) connect to client->ItemSend() here, before any command sends.
}  // namespace

std::shared_ptr<LocalMailClient> OpenBareClient(CommandContext& context) {
  RealPlatform& platform = context.Platform();
  Env& env = platform.env();
  return LocalMailClient::Open(localmail::LocalMailDeps{env.fs,
                                                        env.registry,
                                                        env.processes,
                                                        env.clock,
                                                        env.system,
                                                        platform.home() + "/mail",
                                                        {},
                                                        TransportMaker(platform),
                                                        QueueTimeNow,
                                                        ProcessClaimTag,
                                                        ProcessClaimAlive});
}

std::shared_ptr<LocalMailClient> OpenClient(CommandContext& context) {
  return WithAddIns(OpenBareClient(context), context.Platform().env());
}

namespace {

std::string ReadStandardInput() {
  std::cin >> std::noskipws;
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

// A file named on the command line: relative to the working folder, as a user means it.
std::string ReadInputFile(RealPlatform& platform, const std::string& file) {
  if (file == "-") return ReadStandardInput();
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  return platform.fs().ReadFile(ec ? file : absolute.string());
}

// The heap a send of a message of `size` bytes works in, resident before it starts (posix/heap.h):
// half a megabyte of its own and four times the message for the copies it passes through (parsed,
// decoded, dressed, its text alternative, encoded, written). More saves little more time and
// raises the send's peak memory.
void ReserveSendHeap(size_t size) {
  constexpr size_t kBase = size_t{512} << 10;
  ReserveHeap(kBase + 4 * size);
}

struct SendArgs {
  std::string file;
  bool outbox = false;
  std::vector<std::string> to;
};

void Send(CommandContext& context, const SendArgs& args) {
  if (!args.outbox && !args.file.empty() && args.file != "-") {
    // Before the client opens, so that its start, the message's read and the send all take
    // resident pages; the size is the file's as it is now.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(args.file, ec);
    ReserveSendHeap(ec ? 0 : static_cast<size_t>(size));
  }
  std::shared_ptr<LocalMailClient> client = OpenClient(context);
  if (args.outbox) {
    for (const auto& result : client->FlushOutbox()) {
      if (result.sent) {
        std::cout << "sent: " << result.entry_id << '\t' << result.subject << '\n';
      } else {
        std::cout << "queued: " << result.entry_id << ": " << result.reason << '\n';
        context.exit_code = kExitQueued;
      }
    }
    for (const std::string& problem : client->TakeProblems()) {
      std::cerr << "warning: " << problem << '\n';
    }
    return;
  }
  if (args.file.empty()) {
    std::cerr << "vellumo send: give a message file (or - for standard input), or --outbox\n";
    context.exit_code = 2;
    return;
  }
  const std::string bytes = ReadInputFile(context.Platform(), args.file);
  if (args.file == "-") ReserveSendHeap(bytes.size());
  const localmail::SendOutcome outcome = localmail::SendMessageBytes(
      *client, bytes, args.file == "-" ? "standard input" : args.file, args.to);
  switch (outcome.status) {
    case localmail::SendStatus::kSent:
      std::cout << "sent\n";
      for (const std::string& problem : client->TakeProblems()) {
        std::cerr << "warning: " << problem << '\n';
      }
      break;
    case localmail::SendStatus::kCancelled:
      std::cout << "cancelled\n";
      context.exit_code = kExitCancelled;
      break;
    case localmail::SendStatus::kQueued:
      std::cout << "queued: " << outcome.reason << '\n';
      context.exit_code = kExitQueued;
      break;
  }
}

void AddSendCommands(CLI::App& app, CommandContext& context) {
  auto send_args = std::make_shared<SendArgs>();
  CLI::App* send = app.add_subcommand(
      "send", "send a message file: prints sent (exit 0), cancelled (3) or queued: REASON (4)");
  send->add_option("FILE", send_args->file, "the message (.eml); - reads standard input");
  send->add_flag("--outbox", send_args->outbox,
                 "send everything waiting in the Outbox again (exit 4 if any stays queued)");
  send->add_option("--to", send_args->to, "add a To recipient (repeatable)");
  send->callback([&context, send_args] { Send(context, *send_args); });

  // Only for the command list and --help: main hands `sendmail` and its words to
  // RunSendmailCommand, since its options follow sendmail's own rules, not this parser's.
  app.add_subcommand("sendmail",
                     "sendmail-compatible entry: reads a message from standard input and sends it "
                     "(exit 0 sent, 75 queued, 65 bad message, 64 usage); see sendmail --help");
}

void AddStoreCommands(CLI::App& app, CommandContext& context) {
  app.add_subcommand("folders", "print the folder tree with item counts")->callback([&context] {
    localmail::PrintFolderTree(*OpenClient(context), std::cout);
  });

  struct ItemsArgs {
    std::string folder;
    std::string filter;
    std::string sort;
    std::string entry_id;
  };
  auto args = std::make_shared<ItemsArgs>();
  CLI::App* items = app.add_subcommand(
      "items", "one line per item: entry id, subject or name, addresses, ... (tab-separated)");
  items->add_option("FOLDER", args->folder, "e.g. Inbox, \"Sent Items\", Contacts/Friends")
      ->required();
  items->add_option("--restrict", args->filter, "a filter, e.g. \"[Categories] = 'VIP'\"");
  items->add_option("--sort", args->sort, "a field to sort by, e.g. FullName");
  items->callback([&context, args] {
    localmail::PrintItems(*OpenClient(context), args->folder, args->filter, args->sort, std::cout,
                          std::cerr);
  });

  CLI::App* show = app.add_subcommand("show", "print a message or contact, decoded");
  show->add_option("FOLDER", args->folder)->required();
  show->add_option("ENTRYID", args->entry_id)->required();
  show->callback([&context, args] {
    localmail::ShowItem(*OpenClient(context), args->folder, args->entry_id, std::cout);
  });

  auto import_args = std::make_shared<ItemsArgs>();
  CLI::App* contacts = app.add_subcommand("contacts", "manage contacts");
  contacts->require_subcommand(1);
  CLI::App* import_command = contacts->add_subcommand("import", "store each card of a .vcf file");
  import_command->add_option("FILE", import_args->entry_id, "the .vcf file; - reads standard input")
      ->required();
  import_command->add_option("--folder", import_args->folder, "contacts folder (default Contacts)");
  import_command->callback([&context, import_args] {
    const std::string bytes = ReadInputFile(context.Platform(), import_args->entry_id);
    const localmail::ContactImport result = localmail::ImportContacts(
        *OpenClient(context), bytes, import_args->entry_id, import_args->folder);
    std::cout << "imported " << result.added + result.updated << " contacts (" << result.added
              << " new, " << result.updated << " updated)\n";
  });
}

// The settings without the password.
void PrintTransport(const localmail::TransportConfig& config) {
  std::cout << "transport: " << localmail::TransportUrl(config);
  if (config.kind == localmail::TransportKind::kSmtp) {
    if (!config.user.empty()) std::cout << " (user " << config.user << ")";
    if (config.starttls != localmail::StartTls::kTry) {
      std::cout << " (STARTTLS " << localmail::StartTlsName(config.starttls) << ")";
    }
    if (!config.verify_tls) std::cout << " (certificates not verified)";
  }
  std::cout << '\n';
}

void AddTransportCommands(CLI::App& app, CommandContext& context) {
  struct TransportArgs {
    std::string url;
    std::string user;
    std::string password;
    std::string starttls;
    bool no_verify = false;
  };
  auto args = std::make_shared<TransportArgs>();
  CLI::App* transport = app.add_subcommand("transport", "how sent mail leaves this machine");
  transport->require_subcommand(1);
  CLI::App* set = transport->add_subcommand(
      "set", "none, smtp://host:port, smtps://host:port or sendmail:/path/to/cmd args");
  set->add_option("URL", args->url)->required();
  set->add_option("--user", args->user, "SMTP user (also smtp://user:password@host)");
  set->add_option("--password", args->password, "SMTP password");
  set->add_option("--starttls", args->starttls, "Try (default), Required or Off");
  set->add_flag("--no-verify", args->no_verify,
                "accept any server certificate (a test server's own)");
  set->callback([&context, args] {
    PrintTransport(localmail::ConfigureTransport(context.Platform().registry(), args->url,
                                                 args->user, args->password, args->starttls,
                                                 !args->no_verify));
  });
  transport->add_subcommand("show", "print the transport")->callback([&context] {
    PrintTransport(localmail::ReadTransportConfig(context.Platform().registry()));
  });
}

// The add-in's preview window for a message, without sending it.
void Preview(CommandContext& context, const std::string& file) {
  std::shared_ptr<LocalMailClient> client = OpenBareClient(context);
  RegisterAddIn(*client, context.Platform().env());
  auto connect = addin::Connect::Create(context.Platform().env());
  connect->OnConnection(*client);
  const std::string bytes = ReadInputFile(context.Platform(), file);
  std::shared_ptr<localmail::LocalMailItem> item =
      client->ImportMessage(bytes, file == "-" ? "standard input" : file);
  using Outcome = addin::ItemSendHandler::PreviewOutcome;
  const Outcome outcome = connect->PreviewItem(item);
  connect->OnDisconnection(0);
  switch (outcome) {
    case Outcome::kSend:
      std::cout << "send: the message was not sent; vellumo send " << file
                << " sends it with the choices made\n";
      break;
    case Outcome::kSendPlain:
      std::cout << "send plain: the message was not sent\n";
      break;
    case Outcome::kClose:
      std::cout << "close: the message was not sent\n";
      break;
  }
}

void AddPreviewCommand(CLI::App& app, CommandContext& context) {
  auto file = std::make_shared<std::string>();
  CLI::App* preview = app.add_subcommand(
      "preview",
      "show a message dressed in the preview window without sending it (the template, signature "
      "and profile chosen there are kept); prints how the window was left");
  preview->add_option("FILE", *file, "the message (.eml); - reads standard input")->required();
  preview->callback([&context, file] { Preview(context, *file); });
}

}  // namespace

int RunSendmailCommand(CommandContext& context, const std::vector<std::string>& args) {
  const localmail::SendmailCommandLine line = localmail::ParseSendmailArgs(args);
  if (line.help) {
    std::cout << localmail::kSendmailUsage;
    return localmail::kExitOk;
  }
  for (const std::string& warning : line.warnings) std::cerr << warning << '\n';
  if (!line.error.empty()) {
    std::cerr << "sendmail: " << line.error << '\n';
    return localmail::kExitUsage;
  }
  const std::string input = ReadStandardInput();
  ReserveSendHeap(input.size());
  try {
    std::shared_ptr<LocalMailClient> client = OpenClient(context);
    return localmail::RunSendmail(*client, input, line.options, std::cerr);
  } catch (const Error& e) {
    std::cerr << "sendmail: " << e.what() << '\n';
    return localmail::kExitTempFail;
  }
}

void AddMailCommands(CLI::App& app, CommandContext& context) {
  AddPreviewCommand(app, context);
  AddSendCommands(app, context);
  AddStoreCommands(app, context);
  AddTransportCommands(app, context);
}

}  // namespace vellumo::program
