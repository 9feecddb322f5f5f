// Fails when a co_await expression holds a braced initialiser or a lambda, or stands in a
// conditional expression.
//
// g++ 12 destroys aggregate temporaries (lambda closures, `T{...}`, designated initialisers)
// created inside a co_await expression twice, which frees their members twice. Name such values
// in a local variable first, then co_await with the local:
//     auto job = [id](sql::Connection &c) { ... };
//     co_await db().run(std::move(job));
//
// Usage: co_await_lint <folder>...   (scans .h and .cpp files)

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Blanks out comments and the contents of string and character literals, keeping line breaks.
std::string stripped(const std::string &text)
{
    // Overwrites a copy in place with spaces, keeping every newline. Offsets and line numbers
    // therefore match the source, which check and lineOf rely on.
    std::string out = text;
    enum { code, line, block, str, chr, raw } state = code;
    std::string rawEnd;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
        case code:
            if (c == '/' && next == '/') {
                state = line;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                state = block;
                out[i] = ' ';
            } else if (c == 'R' && next == '"' && (i == 0 || !isalnum(static_cast<unsigned char>(out[i - 1])))) {
                const size_t open = out.find('(', i + 2);
                if (open != std::string::npos) {
                    rawEnd.assign(1, ')');
                    rawEnd.append(out, i + 2, open - i - 2);
                    rawEnd.push_back('"');
                    state = raw;
                    i = open;
                }
            } else if (c == '"') {
                state = str;
            } else if (c == '\'' && !(i > 0 && isxdigit(static_cast<unsigned char>(out[i - 1])))) {
                state = chr; // not a digit separator such as 1'000
            }
            break;
        case line:
            if (c == '\n')
                state = code;
            else
                out[i] = ' ';
            break;
        case block:
            if (c == '*' && next == '/') {
                // Both characters of the closing marker are blanked before going back to code.
                out[i] = out[i + 1] = ' ';
                ++i;
                state = code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case str:
        case chr:
            // The backslash and the character after it are blanked, so \" or \' does not end the
            // literal. A newline after the backslash is kept so line counts stay right.
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < out.size() && out[i + 1] != '\n')
                    out[++i] = ' ';
            } else if ((state == str && c == '"') || (state == chr && c == '\'')) {
                state = code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case raw:
            // The closing marker is skipped and left as written; only the contents are blanked.
            if (out.compare(i, rawEnd.size(), rawEnd) == 0) {
                i += rawEnd.size() - 1;
                state = code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

int lineOf(const std::string &text, size_t pos)
{
    // Lines are numbered from 1, counting the newlines before pos.
    int line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

int check(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = stripped(buffer.str());
    int failures = 0;
    const std::string keyword = "co_await";
    // The search resumes one character after each hit, so every occurrence is examined.
    for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        // The boundary tests skip words that merely contain the keyword, such as my_co_await or
        // co_awaitable.
        const bool wordStart = at == 0 || !(isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
        const size_t after = at + keyword.size();
        const bool wordEnd = after >= text.size() || !(isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_');
        if (!wordStart || !wordEnd)
            continue;
        // `c ? co_await a() : co_await b()` corrupts the heap under g++ 12: pick the task first.
        size_t before = at;
        while (before > 0 && isspace(static_cast<unsigned char>(text[before - 1])))
            --before;
        // The nearest non-space character before the keyword is '?' or a single ':' (not the
        // second colon of '::'), so the co_await may be a branch of a conditional.
        if (before > 0 && (text[before - 1] == '?' || (text[before - 1] == ':' && before > 1 && text[before - 2] != ':'))) {
            const size_t lineStart = text.rfind('\n', before - 1);
            const std::string lead = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                                 before - 1 - (lineStart == std::string::npos ? 0 : lineStart + 1));
            // A ':' ending a case or default label is not a conditional; the text before it on the
            // same line tells them apart, e.g. "case 1: co_await x;" passes.
            const bool label = lead.find("case ") != std::string::npos || lead.find("default") != std::string::npos;
            if (!label) {
                std::cerr << file.string() << ':' << lineOf(text, at)
                          << ": co_await inside a conditional expression (g++ 12 corrupts the heap): "
                             "choose the task first, then co_await it\n";
                ++failures;
                continue;
            }
        }
        // Scans to the end of the awaited expression. Depth counts the parentheses and brackets
        // opened since the keyword, and the scan stops at a closing bracket below the start or at
        // ';', ',' or '}' at depth 0. Any '{' met first is flagged.
        int depth = 0;
        for (size_t i = after; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '(' || c == '[') {
                ++depth;
            } else if (c == ')' || c == ']') {
                if (--depth < 0)
                    break;
            } else if (c == '{') {
                std::cerr << file.string() << ':' << lineOf(text, at)
                          << ": a braced initialiser or lambda inside a co_await expression "
                             "(g++ 12 destroys it twice): name it in a local first\n";
                ++failures;
                break;
            } else if (depth == 0 && (c == ';' || c == ',' || c == '}')) {
                break;
            }
        }
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        // Each argument is walked recursively; a folder that does not exist makes the iterator
        // throw.
        for (const auto &entry : fs::recursive_directory_iterator(argv[i])) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                failures += check(entry.path());
        }
    }
    if (failures)
        std::cerr << failures << " co_await expression(s) to fix\n";
    // Any failure gives exit status 1, so a build step running the tool fails.
    return failures ? 1 : 0;
}
