#include "ini_text.h"

#include "cp1251.h"

#include <algorithm>
#include <stdexcept>

namespace orvika::settings {

namespace {

constexpr std::string_view line_end = "\r\n";

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

std::string_view trim_leading_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view trim_blanks(std::string_view text)
{
    text = trim_leading_blanks(text);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool names_match(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return cp1251_fold_case(x) == cp1251_fold_case(y); });
}

bool holds_any_of(std::string_view text, std::string_view bytes)
{
    return text.find_first_of(bytes) != std::string_view::npos;
}

constexpr std::string_view line_breaks_and_nul{"\r\n\0", 3};

struct Line final
{
    std::size_t start = 0; // offset of the text in the content
    std::string_view text; // without its line end
    std::string_view end;  // "\r\n", "\r\r\n", "\n", "\r", or empty for a last line without one

    [[nodiscard]] std::size_t next() const noexcept { return start + text.size() + end.size(); }
};

// Walks the content line by line without copying it.
class LineWalk final
{
public:
    explicit LineWalk(std::string_view content) noexcept
        : content_(content)
    {
    }

    bool next(Line& line) noexcept
    {
        if (position_ >= content_.size())
            return false;
        const char* const begin = content_.data() + position_;
        const char* const stop = content_.data() + content_.size();
        const char* p = begin;
        while (p != stop && *p != '\n' && *p != '\r')
            ++p;
        std::size_t end_length = 0;
        if (p != stop) {
            if (*p == '\n')
                end_length = 1;
            else if (stop - p >= 2 && p[1] == '\n')
                end_length = 2;
            else if (stop - p >= 3 && p[1] == '\r' && p[2] == '\n')
                end_length = 3;
            else
                end_length = 1;
        }
        line.start = position_;
        line.text = std::string_view(begin, static_cast<std::size_t>(p - begin));
        line.end = std::string_view(p, end_length);
        position_ = line.next();
        return true;
    }

private:
    std::string_view content_;
    std::size_t position_ = 0;
};

std::optional<std::string_view> header_name(std::string_view text)
{
    text = trim_blanks(text);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    return trim_blanks(text.substr(0, text.find(']')));
}

struct ValueLine final
{
    std::string_view key;       // without the blanks around it
    std::string_view raw_value; // everything after the first "="
};

// A line that is no header and holds an "=" with a key before it.
std::optional<ValueLine> value_line(std::string_view text)
{
    if (header_name(text))
        return std::nullopt;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const auto key = trim_blanks(text.substr(0, eq));
    if (key.empty())
        return std::nullopt;
    return ValueLine{key, text.substr(eq + 1)};
}

// Where the first line break of the text is, or npos.
std::size_t find_line_break(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            return i;
    }
    return std::string_view::npos;
}

std::string delivered_value(std::string_view raw)
{
    auto value = trim_blanks(raw);
    // The Windows reader hands the value out as a C string, so a NUL ends it;
    // the quotes are looked for in what is left.
    value = value.substr(0, value.find('\0'));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, max_ini_value_length));
}

// Looks one value up in lines handed to it one at a time, in order.
class Lookup final
{
public:
    Lookup(std::string_view section, std::string_view key)
        : section_(section)
        , key_(trim_blanks(key))
    {
    }

    // Takes the next line's text, without its line end. False once the
    // answer is known and no later line can change it.
    bool take(std::string_view text)
    {
        if (const auto name = header_name(text)) {
            // Only the first section of that name counts.
            if (inside_)
                return false;
            inside_ = names_match(*name, section_);
            return true;
        }
        if (!inside_)
            return true;
        if (const auto entry = value_line(text); entry && names_match(entry->key, key_)) {
            value_ = delivered_value(entry->raw_value);
            return false;
        }
        return true;
    }

    // Whether the rest of a line that begins with `start` (its leading
    // blanks already dropped) is needed: "keep" for a header or the key's own
    // line, "drop" for a line that cannot change the answer, "undecided" while
    // the start cannot tell yet. `checked` is how much of start an earlier
    // call already found without an "=".
    enum class Rest { undecided, keep, drop };
    [[nodiscard]] Rest rest_of_line(std::string_view start, std::size_t checked) const
    {
        if (start.empty())
            return Rest::undecided;
        if (start.front() == '[')
            return Rest::keep;
        if (!inside_)
            return Rest::drop;
        const auto eq = start.find('=', checked);
        if (eq == std::string_view::npos)
            return Rest::undecided;
        return names_match(trim_blanks(start.substr(0, eq)), key_) ? Rest::keep : Rest::drop;
    }

    [[nodiscard]] bool wanted() const noexcept { return !key_.empty(); }
    [[nodiscard]] std::optional<std::string> take_result() { return std::move(value_); }

private:
    std::string_view section_;
    std::string_view key_;
    bool inside_ = false;
    std::optional<std::string> value_;
};

} // namespace

std::optional<std::string> find_ini_value(std::string_view content, std::string_view section, std::string_view key)
{
    Lookup lookup(section, key);
    if (!lookup.wanted())
        return std::nullopt;
    LineWalk walk(content);
    Line line;
    while (walk.next(line) && lookup.take(line.text)) {
    }
    return lookup.take_result();
}

std::optional<std::string> find_ini_value(const std::function<bool(const IniPieceSink&)>& read_pieces,
                                          std::string_view section, std::string_view key)
{
    Lookup lookup(section, key);
    if (!lookup.wanted())
        return std::nullopt;
    // Reading needs no line ends told apart: every CR or LF ends a line, and
    // the empty lines between the two bytes of a CR LF are passed over anyway.
    // A line that goes on into the next piece is kept only as long as it may
    // matter, and without its leading blanks, which no rule looks at; so only
    // a header or the wanted key's own line can grow as long as it is.
    std::string partial; // the start of a line that goes on in the next piece
    auto rest = Lookup::Rest::undecided;
    std::size_t checked = 0;
    bool more = true;
    const bool read = read_pieces([&](std::string_view piece) {
        while (more && !piece.empty()) {
            // Empty lines are common (a blank line is two of them) and can
            // never matter, so a run of line breaks goes in one step.
            if (partial.empty() && rest == Lookup::Rest::undecided
                && (piece.front() == '\r' || piece.front() == '\n')) {
                std::size_t breaks = 1;
                while (breaks < piece.size() && (piece[breaks] == '\r' || piece[breaks] == '\n'))
                    ++breaks;
                piece.remove_prefix(breaks);
                continue;
            }
            const auto at = find_line_break(piece);
            const bool ends = at != std::string_view::npos;
            auto part = piece.substr(0, at);
            if (rest != Lookup::Rest::drop) {
                if (partial.empty())
                    part = trim_leading_blanks(part);
                if (partial.empty() && ends) {
                    more = lookup.take(part);
                } else {
                    partial += part;
                    if (ends) {
                        more = lookup.take(partial);
                    } else if (rest == Lookup::Rest::undecided) {
                        rest = lookup.rest_of_line(partial, checked);
                        checked = partial.size();
                        if (rest == Lookup::Rest::drop)
                            partial.clear();
                    }
                }
            }
            if (!ends)
                return true;
            partial.clear();
            rest = Lookup::Rest::undecided;
            checked = 0;
            piece.remove_prefix(at + 1);
        }
        return more;
    });
    if (!read)
        return std::nullopt;
    if (more && rest != Lookup::Rest::drop && !partial.empty())
        lookup.take(partial);
    return lookup.take_result();
}

bool is_valid_ini_section(std::string_view section) noexcept
{
    return !section.empty() && trim_blanks(section).size() == section.size() && !holds_any_of(section, "]")
        && !holds_any_of(section, line_breaks_and_nul);
}

bool is_valid_ini_key(std::string_view key) noexcept
{
    return !key.empty() && trim_blanks(key).size() == key.size() && key.front() != '['
        && key.find('=') == std::string_view::npos && !holds_any_of(key, line_breaks_and_nul);
}

bool is_valid_ini_value(std::string_view value) noexcept
{
    return !holds_any_of(value, line_breaks_and_nul);
}

IniEdit ini_value_edit(std::string_view content, std::string_view section, std::string_view key, std::string_view value)
{
    // The messages name no value, which may be a protected password.
    if (!is_valid_ini_section(section))
        throw std::invalid_argument("Имя раздела настроек должно быть одной непустой строкой без «]» и без пробелов "
                                    "по краям");
    if (!is_valid_ini_key(key))
        throw std::invalid_argument(
            "Имя параметра настроек должно быть одной непустой строкой без «=» и без пробелов по краям");
    if (!is_valid_ini_value(value))
        throw std::invalid_argument("Значение параметра настроек не должно содержать перевода строки или байта NUL");

    IniEdit edit;
    edit.after_key.reserve(value.size() + 3);
    edit.after_key += '=';
    edit.after_key += value;
    edit.after_key += line_end;

    // One pass finds the section, then either the key's line or the place
    // for a new one: after the section's last value line, else its header.
    LineWalk walk(content);
    Line line;
    bool inside = false;
    std::optional<Line> insert_after;
    while (walk.next(line)) {
        if (const auto name = header_name(line.text)) {
            if (inside)
                break;
            if (names_match(*name, section)) {
                inside = true;
                insert_after = line;
            }
            continue;
        }
        if (!inside)
            continue;
        if (const auto entry = value_line(line.text)) {
            if (names_match(entry->key, key)) {
                edit.keep_before = line.start;
                edit.key_begin = static_cast<std::size_t>(entry->key.data() - content.data());
                edit.key_end = edit.key_begin + entry->key.size();
                edit.resume_at = line.next();
                return edit;
            }
            insert_after = line;
        }
    }

    const std::size_t at = insert_after ? insert_after->next() : content.size();
    edit.keep_before = at;
    edit.resume_at = at;
    // A last line without a line end gets one before the lines added after it.
    if (at == content.size() && !content.empty() && content.back() != '\n' && content.back() != '\r')
        edit.added += line_end;
    if (!insert_after) {
        edit.added += '[';
        edit.added += section;
        edit.added += ']';
        edit.added += line_end;
    }
    edit.added += key;
    return edit;
}

std::string with_ini_value(std::string_view content, std::string_view section, std::string_view key,
                           std::string_view value)
{
    const IniEdit edit = ini_value_edit(content, section, key, value);
    std::string out;
    out.reserve(content.size() + edit.added.size() + edit.after_key.size());
    out += content.substr(0, edit.keep_before);
    out += edit.added;
    out += content.substr(edit.key_begin, edit.key_end - edit.key_begin);
    out += edit.after_key;
    out += content.substr(edit.resume_at);
    return out;
}

} // namespace orvika::settings
