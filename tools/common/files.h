#pragma once
// File helpers shared by the content tools. Every tool reports a problem by throwing
// ToolError; its main prints the message and fails the build step.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string readFile(const std::filesystem::path& path);

// Writes the whole file through a temporary file in the same folder and a rename, so that an
// interrupted build never leaves a half-written output behind. Creates missing folders.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Trims spaces and tabs (and a carriage return) from both ends.
std::string_view trim(std::string_view text);

// Splits "key = value" at the first "="; false when the line has none or the key is empty.
bool splitKeyValue(std::string_view line, std::string& key, std::string& value);

// Calls `visit(lineNumber, line)` for every line of a text source that is not blank and not a
// comment (a line starting with ';'), trimmed, counting lines from 1.
void forEachSourceLine(std::string_view text, const std::function<void(int, std::string_view)>& visit);

// Runs a tool's body and turns a ToolError (or any exception) into a message and exit code 1.
int runTool(const char* name, int (*body)(const std::vector<std::string>& arguments), int argc, char** argv);

}  // namespace tools
