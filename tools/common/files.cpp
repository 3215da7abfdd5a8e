/*
 * Shared file and text helpers for the content tools. They read whole files and write by replacing
 * a file through a rename, trim lines and split key = value pairs from them, and wrap a tool's
 * main. The wrapper turns a thrown std::exception into an error message and exit code 1.
 */
#include "tools/common/files.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tools {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError("cannot open " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching end of file only sets eofbit and failbit, so badbit alone marks a real read
    // failure.
    if (in.bad()) throw ToolError("cannot read " + path.string());
    return bytes;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    // A bare file name has no parent path and is written in the current folder.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw ToolError("cannot create the folder of " + path.string() + ": " + error.message());
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw ToolError("cannot create " + temporary.string());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // close flushes the buffer, so a failed write to disk may only show in the stream's state
        // after it.
        out.close();
        if (!out) throw ToolError("cannot write " + temporary.string());
    }
    // The temporary sits beside the target, so the rename stays within one folder and replaces any
    // existing file.
    std::filesystem::rename(temporary, path, error);
    if (error) throw ToolError("cannot replace " + path.string() + ": " + error.message());
}

std::string_view trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // All-blank text gives an empty view rather than a substring.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool splitKeyValue(std::string_view line, std::string& key, std::string& value) {
    const std::size_t separator = line.find('=');
    if (separator == std::string_view::npos) return false;
    key = std::string(trim(line.substr(0, separator)));
    value = std::string(trim(line.substr(separator + 1)));
    // A value may be empty, as in "key =", and only an empty key counts as failure.
    return !key.empty();
}

void forEachSourceLine(std::string_view text, const std::function<void(int, std::string_view)>& visit) {
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Trimming also drops a carriage return, so CRLF line endings need no special case.
        const std::string_view line = trim(text.substr(0, end));
        // Blank and comment lines still count, so the numbers passed to visit match the source's
        // own lines.
        ++lineNumber;
        if (!line.empty() && line.front() != ';') visit(lineNumber, line);
        // A last line without a newline is still visited before the loop ends.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

int runTool(const char* name, int (*body)(const std::vector<std::string>& arguments), int argc, char** argv) {
    // argv[0], the program name, is left out of the arguments.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        return body(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: error: %s\n", name, error.what());
    }
    return 1;
}

}  // namespace tools
