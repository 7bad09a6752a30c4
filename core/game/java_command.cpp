/*
 * Builds the command that starts a JVM, and for the game fills in the account and moves the
 * arguments off the command line where the Java version allows it.
 */
#include "game/java_command.h"

namespace velmor {
namespace {

constexpr std::uint32_t first_java_with_argument_files = 9;

// Every argument is quoted, so spaces and # keep no special meaning and an empty argument survives
// as "".
std::string argument_file(const std::vector<std::string>& arguments) {
  constexpr std::string_view special = "\\\"\n\r";
  constexpr std::string_view escaped = "\\\"nr";
  std::string text;
  for (const auto& argument : arguments) {
    text += '"';
    for (const char character : argument) {
      // The two tables run in parallel: a line feed, at index 2, becomes a backslash and the
      // letter n.
      const auto index = special.find(character);
      if (index == std::string_view::npos) {
        text += character;
      } else {
        text += {'\\', escaped[index]};
      }
    }
    text += "\"\n";
  }
  return text;
}

}  // namespace

os::Command java_command(Path executable, std::vector<std::string> arguments) {
  return {
      .program = std::move(executable),
      .arguments = std::move(arguments),
      .removed_variables = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH"},
      // The launcher's own, its catalogue key among them, are no business of the game's mods or of an installer.
      .removed_prefixes = {"VELMOR_"},
  };
}

Result<os::Command> game_command(const LaunchPlan& plan, const PlayerCredentials& player) {
  auto arguments = TRY(fill_account_placeholders(plan, player));
  auto command = java_command(plan.java.path, std::move(arguments));
  command.directory = plan.directory;
  if (plan.java.major >= first_java_with_argument_files) {
    // The file's text has to be made before the list it is made from is replaced by the one @
    // reference.
    command.private_file = argument_file(command.arguments);
    command.arguments = {fmt::format("@{}", os::private_file_path)};
  }
  return command;
}

}  // namespace velmor
