// Our INI reader against the system's own, GetPrivateProfileStringA with a
// buffer of 2048 characters, on the same files and look-ups. Rows where our
// rules differ on purpose say so and why; every other row must agree.

#include "file_bytes.h"
#include "temp_folder.h"

#include <settings/core/ini_encoding.h>
#include <settings/core/settings_file.h>

#include <doctest/doctest.h>

#include <optional>
#include <string>

#include <windows.h>

using orvika::settings::SettingsFile;
using orvika::settings::test::file_bytes;
using orvika::settings::test::put_file_bytes;
using orvika::settings::test::TempFolder;
using orvika::settings::test::utf16le;
using namespace std::string_literals;

namespace {

// One look-up, put to both readers. The fields are filled by position, so a row that sets
// `refused` has to give a `difference` as well.
struct LookupCase final
{
    // Also the name of the subcase. doctest tells subcases on the same source line apart by their
    // names, so two rows with the same name would run as one.
    const char* name;
    std::optional<std::string> file; // nullopt: no file at all
    // Section and key are bytes in code page 1251, as the A function takes them:
    // \xEB\xEE\xE3\xE8\xED is "логин" and \xE8\xEC\xFF is "имя". Neither may be null, since the
    // system then lists names instead of looking up a value.
    const char* section;
    const char* key;
    // Trailing blanks are dropped from it and leading ones kept: "  abc  " yields "  abc", and a
    // single blank yields an empty text.
    const char* default_value;
    // Checked in every row, also where the system answers otherwise. "unchanged" is the text the
    // test puts in the variable beforehand, so it stands for a variable that was not written.
    std::string ours;                 // what our reader delivers
    const char* difference = nullptr; // why the system answers otherwise, for rows that differ on purpose
    bool refused = false;             // our reader refuses the file, and the caller's variable stays unchanged
};

// Must stay above the table: objects in one file are initialised in the order of their
// definitions, and the rows copy from this string and keep a pointer into it.
const std::string long_value(3000, 'v');

const LookupCase lookup_cases[] = {
    // Names.
    {"section and key in capitals", "[Timers]\r\n1=500\r\n[URL]\r\nURL=x\r\n", "url", "url", " ", "x"},
    {"a section in mixed case", "[FoRm1]\r\ntop=5\r\n", "form1", "top", " ", "5"},
    {"a key in capitals, looked up in capitals", "[form1]\r\nTOP=5\r\n", "FORM1", "Top", " ", "5"},
    {"a key of another section is not found", "[form1]\r\ntop=1\r\n[url]\r\n", "url", "top", "0", "0"},
    {"a key with a blank inside", "[a]\r\nmy key=1\r\n", "a", "my key", " ", "1"},
    {"a header with blanks around it", "  [form1]\t\r\ntop=3\r\n", "form1", "top", "0", "3"},

    // Blanks and quotes.
    {"blanks around key and value", "[form1]\r\n  top  =  47  \r\n", "form1", "top", " ", "47"},
    {"tabs around key and value", "[form1]\r\n\ttop\t=\t47\t\r\n", "form1", "top", " ", "47"},
    {"blanks inside a value stay", "[a]\r\nk= x  y \r\n", "a", "k", " ", "x  y"},
    {"double quotes", "[login]\r\nlogin=\"abc\"\r\n", "login", "login", " ", "abc"},
    {"single quotes with blanks outside", "[login]\r\nlogin= 'abc' \r\n", "login", "login", " ", "abc"},
    {"blanks inside quotes stay", "[login]\r\nlogin=\" abc \"\r\n", "login", "login", " ", " abc "},
    {"quotes that do not match", "[login]\r\nlogin=\"abc'\r\n", "login", "login", " ", "\"abc'"},
    {"only one pair of quotes goes", "[login]\r\nlogin=\"\"abc\"\"\r\n", "login", "login", " ", "\"abc\""},
    {"an empty pair of quotes", "[login]\r\nlogin=\"\"\r\n", "login", "login", "d", ""},
    {"a quote only at the start", "[login]\r\nlogin=\"abc\r\n", "login", "login", " ", "\"abc"},
    {"a quote only at the end", "[login]\r\nlogin=abc\"\r\n", "login", "login", " ", "abc\""},
    {"text after the closing quote", "[login]\r\nlogin=\"abc\" x\r\n", "login", "login", " ", "\"abc\" x"},

    // The first "=".
    {"a URL keeps its = characters", "[url]\r\nurl=https://orvika.example/?a=1&b==2\r\n", "url", "url", " ",
     "https://orvika.example/?a=1&b==2"},
    {"a value that starts with =", "[a]\r\nk==x\r\n", "a", "k", " ", "=x"},

    // Empty values, missing keys and defaults.
    {"a key with nothing after its = yields an empty value, not the default", "[form1]\r\ntop=\r\n", "form1", "top",
     "0", ""},
    {"a key with only blanks after its =", "[form1]\r\ntop=   \r\n", "form1", "top", "0", ""},
    {"a missing key with the default one blank", "[form1]\r\nleft=5\r\n", "form1", "top", " ", "",
     "the rule, as Windows documents it, removes every trailing blank, so one blank yields an empty value; "
     "Wine's copy of the function never removes a default's first character, and keeps this blank"},
    {"a default of blanks only", "[form1]\r\n", "url", "url", "   ", "",
     "as above: Wine keeps the first of the blanks"},
    {"a default with a tab among its trailing blanks", "[form1]\r\n", "url", "url", "abc \t ", "abc",
     "our blanks are spaces, tabs and vertical tabs, for defaults as for values; Wine removes only spaces from a "
     "default "
     "(it stops at the tab)"},
    {"a missing key with the default 0", "[form1]\r\nleft=5\r\n", "form1", "top", "0", "0"},
    {"a missing section", "[form1]\r\nleft=5\r\n", "timers", "1", "0", "0"},
    {"a default loses its trailing blanks", "[form1]\r\n", "url", "url", "abc   ", "abc"},
    {"a default keeps its leading blanks", "[form1]\r\n", "url", "url", "  abc  ", "  abc"},
    {"an empty file", "", "form1", "top", "0", "0"},
    {"no file", std::nullopt, "form1", "top", "0", "unchanged",
     "our reader leaves the caller's variable alone when there is no file; the system delivers the default"},

    // Long values.
    {"a value of 3000 characters is cut to 2047", "[url]\r\nurl=" + long_value + "\r\n", "url", "url", " ",
     long_value.substr(0, 2047)},
    {"a value of exactly 2047 characters", "[url]\r\nurl=" + long_value.substr(0, 2047) + "\r\n", "url", "url", " ",
     long_value.substr(0, 2047)},
    {"a value of 2048 characters", "[url]\r\nurl=" + long_value.substr(0, 2048) + "\r\n", "url", "url", " ",
     long_value.substr(0, 2047)},
    {"a long default is cut to 2047", "[url]\r\n", "url", "x", long_value.c_str(), long_value.substr(0, 2047)},

    // Comments and other lines.
    {"a comment line is passed over", "[form1]\r\n; top=9\r\ntop=5\r\n", "form1", "top", "0", "5"},
    {"a comment line with a hash", "[form1]\r\n# top=9\r\ntop=5\r\n", "form1", "top", "0", "5"},
    {"lines without = are passed over", "[form1]\r\n; top is 5\r\nsome text\r\ntop=5\r\n", "form1", "top", "0", "5"},
    {"a blank line inside a section", "[form1]\r\n\r\n   \r\ntop=5\r\n", "form1", "top", "0", "5"},
    {"a semicolon inside a value stays", "[a]\r\nk=x ; y\r\n", "a", "k", " ", "x ; y"},

    // Duplicates and position.
    {"of two equal keys the first counts", "[url]\r\nurl=first\r\nURL=second\r\n", "url", "url", " ", "first"},
    {"a key above the first section belongs to no section", "top=1\r\n[form1]\r\nleft=2\r\n", "form1", "top", "0", "0"},

    // Line ends.
    {"LF line ends", "[form1]\ntop=7\nleft=8", "form1", "left", "0", "8"},
    {"a last line without a line end", "[form1]\r\ntop=7", "form1", "top", "0", "7"},
    {"CR line ends", "[form1]\rtop=7\rleft=8\r", "form1", "left", "0", "8"},
    {"CR CR LF line ends", "[form1]\r\r\ntop=7\r\r\nleft=8\r\r\n", "form1", "top", "0", "7"},
    {"a CR inside a value", "[url]\r\nurl=ab\rcd\r\n", "url", "url", " ", "ab"},

    // Blanks beyond space and tab, and a NUL.
    {"vertical tabs around key and value", "[form1]\r\n\vtop\v=\v47\v\r\n", "form1", "top", " ", "47"},
    {"a NUL inside a value", std::string("[form1]\r\nleft=ab\0cd\r\n", 21), "form1", "left", " ", "ab"},

    // Header forms.
    {"a header followed by a comment", "[form1] ; window\r\ntop=5\r\n", "form1", "top", "0", "5"},
    {"blanks inside the brackets", "[ form1 ]\r\ntop=5\r\n", "form1", "top", "0", "5"},
    {"a header with a second ]", "[a]b]\r\nk=5\r\n", "a", "k", "0", "5",
     "Windows ends the name at the first \"]\"; Wine ends it at the last one and names the section \"a]b\""},
    {"a header without its closing bracket", "[form1\r\ntop=5\r\n", "form1", "top", "0", "5",
     "Windows takes the rest of the line as the section's name; Wine rejects the header and answers the "
     "default"},

    // Lines the rules do not count as headers or value lines.
    {"a line naming the key without =", "[form1]\r\ntop\r\ntop=5\r\n", "form1", "top", "0", "5",
     "our rules pass over a line without \"=\"; Wine takes it for the key with no value, which hides the "
     "later top=5, and answers the default"},
    {"a UTF-8 byte-order mark before the first header", "\xEF\xBB\xBF[form1]\r\ntop=5\r\n", "form1", "top", "0", "0",
     "the file is code page 1251 without a byte-order mark; Wine recognises the mark and reads the "
     "file as UTF-8"},

    // Files in UTF-16LE, which the system reads as UTF-16 and hands out in the ANSI code page, 1251.
    {"a UTF-16LE file", utf16le(u"[login]\r\nlogin=\"Иван Ёж\"\r\n"), "login", "login", " ",
     "\xC8\xE2\xE0\xED \xA8\xE6"},
    {"Cyrillic names in capitals in a UTF-16LE file", utf16le(u"[ЛОГИН]\r\nИМЯ = 5\r\n"), "\xEB\xEE\xE3\xE8\xED",
     "\xE8\xEC\xFF", " ", "5",
     "Windows matches names without regard to case in every alphabet, as ours does for the letters of code page "
     "1251; Wine's copy of the function folds only ASCII letters, in a file of either encoding"},
    {"Cyrillic names spelt alike in a UTF-16LE file", utf16le(u"[логин]\r\nимя = 5\r\n"), "\xEB\xEE\xE3\xE8\xED",
     "\xE8\xEC\xFF", " ", "5"},
    {"a UTF-16LE file with LF line ends and a last line without one", utf16le(u"[form1]\ntop=7\nleft=8"), "form1",
     "left", "0", "8"},
    {"characters that code page 1251 cannot hold read as ?, a surrogate pair as two",
     utf16le(u"[login]\r\nlogin=\u65E5\u672C \U0001F600 \u2116\u20AC\r\n"), "login", "login", " ", "?? ?? \xB9\x88"},
    {"a letter with an accent in a UTF-16LE file", utf16le(u"[login]\r\nlogin=J\u00F6rg Jos\u00E9\r\n"), "login",
     "login", " ", "J?rg Jos?",
     "the system gives some characters outside the code page a look-alike (\u00F6 as o, \u00E9 as e); ours gives ? "
     "for every one of them, so that a value read never passes for another, valid one"},
    {"a NUL inside a value in a UTF-16LE file", utf16le(u"[form1]\r\nleft=ab\0cd\r\n"s), "form1", "left", " ", "ab"},
    {"a value of 3000 characters in a UTF-16LE file",
     utf16le(u"[url]\r\nurl=" + std::u16string(3000, u'\u0436') + u"\r\n"), "url", "url", " ",
     std::string(2047, '\xE6')},
    {"a name with a character outside the code page in a UTF-16LE file", utf16le(u"[a]\r\nk\u00F6=1\r\n"), "a", "k?",
     "0", "1",
     "our rules look names up in the file's text as code page 1251 reads it, where \u00F6 is ?; the system "
     "compares the names in UTF-16. The program's own names hold no ?"},
    {"a file with the UTF-16BE mark", "\xFE\xFF\0[\0u\0r\0l\0]\0\r\0\n\0u\0r\0l\0=\0x\0\r\0\n"s, "url", "url", " ",
     "unchanged",
     "Wine reads a UTF-16BE file too; ours refuses it, and a save leaves it as it is, so that no file ever "
     "holds two encodings",
     true},
};

// What the system delivers for the look-up: GetPrivateProfileStringA fills
// the buffer with the value or the default in every case.
std::string system_lookup(const std::filesystem::path& file, const LookupCase& c)
{
    // One place goes to the terminating NUL, so at most 2047 characters come back. That is why
    // values of 2048 and of 3000 characters both read as their first 2047.
    std::string buffer(2048, '\0');
    const DWORD length = ::GetPrivateProfileStringA(c.section, c.key, c.default_value, buffer.data(),
                                                    static_cast<DWORD>(buffer.size()), file.string().c_str());
    // The system keeps its own cached copy of the file; let go of it.
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.string().c_str());
    // The returned length leaves out the terminating NUL, so this cuts off the NUL and the unused
    // rest of the buffer, and the result compares equal to a plain string.
    buffer.resize(length);
    return buffer;
}

} // namespace

TEST_SUITE("private_profile_conformance")
{
    TEST_CASE("our INI reader answers as GetPrivateProfileStringA, except where our rules differ on purpose")
    {
        for (const auto& c : lookup_cases) {
            // doctest runs the test case again for each subcase and enters one of them per run, so
            // a row that fails a check does not keep the others from running.
            SUBCASE(c.name)
            {
                // A new folder for each row, so that no row sees a file left by another and the
                // row without a file really has none.
                const TempFolder folder;
                const auto file = folder.path() / "orvika.ini";
                if (c.file)
                    put_file_bytes(file, *c.file);

                // A text that no file or default in the table contains, so it can only survive if
                // the reader did not write to the variable.
                std::string ours = "unchanged";
                if (c.refused) {
                    // The check on `ours` below still applies after the throw: a refused file must
                    // leave the variable as it was.
                    CHECK_THROWS_AS(SettingsFile(file).load_setting(c.section, c.key, c.default_value, ours),
                                    orvika::settings::UnsupportedEncodingError);
                } else {
                    SettingsFile(file).load_setting(c.section, c.key, c.default_value, ours);
                }
                // Called for a refused file too, because the row's reason says that the system
                // does read it.
                const auto theirs = system_lookup(file, c);
                CAPTURE(theirs);

                // Our own expected answer is pinned down separately, so a row cannot pass merely
                // because both sides changed in the same way.
                CHECK(ours == c.ours);
                // For a row that differs on purpose, both answers and the reason go into the test
                // output instead of being compared as equal.
                if (c.difference) {
                    const std::string name = c.name;
                    const std::string reason = c.difference;
                    MESSAGE("expected difference: " << name << ": ours \"" << ours << "\", the system's \"" << theirs
                                                    << "\" (" << reason << ")");
                    // A difference that has gone away means the row (or the
                    // reason) is out of date.
                    WARN(ours != theirs);
                } else {
                    // Together with the check against the row's expected text, this ties all three
                    // together: the row, our reader and the system.
                    CHECK(ours == theirs);
                }
                // Reading created nothing, on either side.
                CHECK(std::filesystem::exists(file) == c.file.has_value());
            }
        }
    }

    TEST_CASE("a UTF-16LE file stays UTF-16LE whichever side writes it, and each side reads what the other wrote")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        // Code page 1251 can hold neither the ideographs nor the emoji. If a save turned the whole
        // file into that code page and back, they would become "?", and the starts_with checks
        // below would fail.
        const std::string comment = utf16le(u"; \u65E5\u672C \U0001F600\r\n");
        // Both pieces are encoded separately, and each begins with the two bytes of the byte-order
        // mark. substr(2) drops the second mark, so that the file has one, at its start.
        put_file_bytes(file, comment + utf16le(u"[login]\r\nlogin=old\r\n").substr(2));
        const SettingsFile ours(file);
        // system_lookup uses only the section, key and default of a row, so the other fields stay
        // empty. The default "missing" shows up in the comparison if the system does not find what
        // our side wrote.
        const auto system_reads = [&](const char* section, const char* key) {
            return system_lookup(file, LookupCase{"", "", section, key, "missing", ""});
        };

        // "Иван" in code page 1251, with the arguments in the order section, value, key. This save
        // replaces the existing "old"; the next one has to add a section that the file does not
        // have yet.
        ours.save_setting("login", "\xC8\xE2\xE0\xED", "login");
        ours.save_setting("url", "https://orvika.example/?a=b", "url");
        // The system converts the UTF-16 text to the ANSI code page, so these bytes match only
        // where that code page is 1251.
        CHECK(system_reads("login", "login") == "\xC8\xE2\xE0\xED");
        // The value holds an "=" of its own, and the system must still split the line at the first
        // one.
        CHECK(system_reads("url", "url") == "https://orvika.example/?a=b");
        // The comment has to survive both saves byte for byte, with the mark in front of it.
        CHECK(file_bytes(file)->starts_with(comment));

        // The system's own write, through the A function, in code page 1251.
        REQUIRE(::WritePrivateProfileStringA("form1", "top", "\xC6 47", file.string().c_str()));
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.string().c_str());
        std::string value;
        // Read after the system has been told to let go of its cached copy, so its write is in the
        // file by now. \xC6 is "Ж", which the system stored as UTF-16 and our reader turns back
        // into one byte.
        ours.load_setting("form1", "top", " ", value);
        CHECK(value == "\xC6 47");
        // The value saved by our side earlier must have outlived the system's own write to the
        // same file.
        ours.load_setting("login", "login", " ", value);
        CHECK(value == "\xC8\xE2\xE0\xED");
        CHECK(file_bytes(file)->starts_with(comment));
        // Looks at the finished file, after writes from both sides, so a change of encoding by
        // either one would show here.
        CHECK(orvika::settings::ini_encoding_of(*file_bytes(file)) == orvika::settings::IniEncoding::utf16le);
    }
}
