#include "ini_text.h"

#include "cp1251.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace orvika::settings {

namespace {

constexpr std::string_view line_end = "\r\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool names_match(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return cp1251_fold_case(x) == cp1251_fold_case(y);
    });
}

bool has_line_break(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

struct Line final {
    std::string_view text; // without its line end
    std::string_view end;  // "\r\n", "\n", or empty for a last line without one
};

std::vector<Line> split_lines(std::string_view content)
{
    std::vector<Line> lines;
    while (!content.empty()) {
        const auto lf = content.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({content, {}});
            break;
        }
        const bool crlf = lf > 0 && content[lf - 1] == '\r';
        const auto text_length = crlf ? lf - 1 : lf;
        lines.push_back({content.substr(0, text_length), content.substr(text_length, lf + 1 - text_length)});
        content.remove_prefix(lf + 1);
    }
    return lines;
}

std::optional<std::string_view> header_name(std::string_view text)
{
    text = trim_blanks(text);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    return text.substr(1, text.size() - 2);
}

struct ValueLine final {
    std::string_view key;       // without the blanks around it
    std::string_view raw_value; // everything after the first "="
};

std::optional<ValueLine> value_line(std::string_view text)
{
    if (header_name(text))
        return std::nullopt;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return ValueLine{trim_blanks(text.substr(0, eq)), text.substr(eq + 1)};
}

bool is_key_line(const Line& line, std::string_view key)
{
    const auto entry = value_line(line.text);
    return entry && !entry->key.empty() && names_match(entry->key, key);
}

std::string delivered_value(std::string_view raw)
{
    auto value = trim_blanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, max_ini_value_length));
}

// The index of the first header for section, or lines.size() when none.
std::size_t find_section(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = header_name(lines[i].text);
        if (name && names_match(*name, section))
            return i;
    }
    return lines.size();
}

// The index of the line after the last line of the section whose header is
// at index header.
std::size_t section_end(const std::vector<Line>& lines, std::size_t header)
{
    std::size_t i = header + 1;
    while (i < lines.size() && !header_name(lines[i].text))
        ++i;
    return i;
}

void append_lines(std::string& out, const std::vector<Line>& lines, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        out += lines[i].text;
        out += lines[i].end;
    }
}

// Adds the line end that a last line without one needs before more lines.
void end_last_line(std::string& out)
{
    if (!out.empty() && out.back() != '\n')
        out += line_end;
}

std::string entry_line(std::string_view key, std::string_view value)
{
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line += key;
    line += '=';
    line += value;
    line += line_end;
    return line;
}

} // namespace

std::optional<std::string> find_ini_value(std::string_view content, std::string_view section, std::string_view key)
{
    key = trim_blanks(key);
    if (key.empty())
        return std::nullopt;
    const auto lines = split_lines(content);
    const auto header = find_section(lines, section);
    if (header == lines.size())
        return std::nullopt;
    const auto end = section_end(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (is_key_line(lines[i], key))
            return delivered_value(value_line(lines[i].text)->raw_value);
    }
    return std::nullopt;
}

bool is_valid_ini_section(std::string_view section) noexcept
{
    return !section.empty() && !has_line_break(section);
}

bool is_valid_ini_key(std::string_view key) noexcept
{
    return !key.empty() && trim_blanks(key).size() == key.size() && key.front() != '['
        && key.find('=') == std::string_view::npos && !has_line_break(key);
}

bool is_valid_ini_value(std::string_view value) noexcept
{
    return !has_line_break(value);
}

std::string with_ini_value(std::string_view content, std::string_view section, std::string_view key,
                           std::string_view value)
{
    // The messages name no value, which may be a protected password.
    if (!is_valid_ini_section(section))
        throw std::invalid_argument("A settings section name must be one non-empty line");
    if (!is_valid_ini_key(key))
        throw std::invalid_argument("A settings key must be one non-empty line without '=' or surrounding blanks");
    if (!is_valid_ini_value(value))
        throw std::invalid_argument("A settings value must not hold a line break");

    const auto lines = split_lines(content);
    std::string out;
    out.reserve(content.size() + section.size() + key.size() + value.size() + 8);

    const auto header = find_section(lines, section);
    if (header == lines.size()) {
        out += content;
        end_last_line(out);
        out += '[';
        out += section;
        out += ']';
        out += line_end;
        out += entry_line(key, value);
        return out;
    }

    const auto end = section_end(lines, header);
    std::size_t insert_at = header + 1;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (is_key_line(lines[i], key)) {
            append_lines(out, lines, 0, i);
            out += entry_line(value_line(lines[i].text)->key, value);
            append_lines(out, lines, i + 1, lines.size());
            return out;
        }
        if (value_line(lines[i].text))
            insert_at = i + 1;
    }
    append_lines(out, lines, 0, insert_at);
    end_last_line(out);
    out += entry_line(key, value);
    append_lines(out, lines, insert_at, lines.size());
    return out;
}

} // namespace orvika::settings
