/*
 * Tests how settings are read from and written to INI files, mostly by comparing whole files byte
 * for byte. One table drives the load and save primitives of SettingsFile over prepared files, and
 * its load rows are used again to compare reading in pieces with reading whole. Other cases go
 * below SettingsFile, to the text functions, the piece decoder and IniFile, for refused input,
 * encodings and batch writes. The rest set up real folders, links, modes and locks, then look at
 * what a save leaves behind. The file tests work in a TempFolder of their own; the working
 * directory and the umask belong to the whole process, so the tests that change them put them
 * back.
 */
#include "file_bytes.h"
#include "temp_folder.h"

#include <settings/core/ini_encoding.h>
#include <settings/core/ini_file.h>
#include <settings/core/ini_text.h>
#include <settings/core/settings_file.h>
#include <settings/core/write_error.h>

#include <doctest/doctest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::string_literals;
using orvika::settings::SettingsFile;
using orvika::settings::WriteError;
using orvika::settings::test::file_bytes;
using orvika::settings::test::put_file_bytes;
using orvika::settings::test::TempFolder;
using orvika::settings::test::utf16le;
namespace fs = std::filesystem;

namespace {

// Decides which outcome of a row counts: a load row checks the caller's variable and the file, a
// save row the file alone.
enum class Call { load, save };

// One call of a settings primitive on a file: its bytes before (nullopt for
// no file), the call, what the caller's variable holds after a load (it
// holds "unchanged" before it), and the file's bytes after.
struct IniCase final
{
    // Doubles as the subcase's name. All rows share one SUBCASE line, and doctest tells such
    // subcases apart by name, so two rows with the same name would count as one.
    const char* name;
    std::optional<std::string> before;
    Call call;
    std::string section;
    std::string key;
    // The default passed to a load, or the value written by a save. The frequent default " " comes
    // back as an empty string, because trailing blanks of a default are dropped.
    std::string value_or_default;
    // Not looked at in save rows, which leave it empty.
    std::string loaded;
    // Given as nullopt, it demands that no file exists after the call. It also sets how many
    // entries the folder may hold: one when there are bytes here, none otherwise.
    std::optional<std::string> after;
};

// Longer than the 2047 characters a read delivers, so the cut shows. It has to stay above the
// table, whose initializers use it: objects in one source file are initialized in the order they
// are defined.
const std::string long_value(3000, 'v');

// Load rows repeat their bytes as the expected result, since a read must not alter the file.
// Literals with an embedded NUL need the s suffix; as plain C strings they would end at the NUL.
// Names and values are code page 1251 bytes: in the Yo row A8 pairs with B8, 10 hex apart, while
// C6 and E6, like the other letters there, are 20 hex apart, so one fixed offset would not fold
// them all. In save rows only the written line takes CR LF: top=9 in a CR file gives
// "top=9\r\nleft=2\r".
const IniCase ini_cases[] = {
    // Reading.
    {"no file: a load leaves the variable as it was and creates no file", std::nullopt, Call::load, "form1", "top", " ",
     "unchanged", std::nullopt},
    {"a missing key with the default one blank yields an empty value", "[form1]\r\nleft=5\r\n", Call::load, "form1",
     "top", " ", "", "[form1]\r\nleft=5\r\n"},
    {"a missing key with the default 0 yields 0", "[form1]\r\nleft=5\r\n", Call::load, "timers", "1", "0", "0",
     "[form1]\r\nleft=5\r\n"},
    {"a default loses its trailing blanks but keeps its leading ones", "", Call::load, "url", "url", "  abc \t ",
     "  abc", ""},
    {"a key present with nothing after its = yields an empty value, not the default", "[form1]\r\ntop=\r\n", Call::load,
     "form1", "top", "0", "", "[form1]\r\ntop=\r\n"},
    {"blanks around the key and the value are dropped", "[form1]\r\n  top  =  47  \r\n", Call::load, "form1", "top",
     " ", "47", "[form1]\r\n  top  =  47  \r\n"},
    {"tabs around the key and the value are dropped", "[form1]\r\n\ttop\t=\t47\t\r\n", Call::load, "form1", "top", " ",
     "47", "[form1]\r\n\ttop\t=\t47\t\r\n"},
    {"a value in double quotes loses them", "[login]\r\nlogin=\"abc\"\r\n", Call::load, "login", "login", " ", "abc",
     "[login]\r\nlogin=\"abc\"\r\n"},
    {"a value in single quotes loses them", "[login]\r\nlogin= 'abc' \r\n", Call::load, "login", "login", " ", "abc",
     "[login]\r\nlogin= 'abc' \r\n"},
    {"blanks inside the quotes stay", "[login]\r\nlogin=\" abc \"\r\n", Call::load, "login", "login", " ", " abc ",
     "[login]\r\nlogin=\" abc \"\r\n"},
    {"quotes that do not match stay", "[login]\r\nlogin=\"abc'\r\n", Call::load, "login", "login", " ", "\"abc'",
     "[login]\r\nlogin=\"abc'\r\n"},
    {"only one pair of quotes is removed", "[login]\r\nlogin=\"\"abc\"\"\r\n", Call::load, "login", "login", " ",
     "\"abc\"", "[login]\r\nlogin=\"\"abc\"\"\r\n"},
    {"a lone quote stays", "[login]\r\nlogin=\"\r\n", Call::load, "login", "login", " ", "\"",
     "[login]\r\nlogin=\"\r\n"},
    {"only the first = separates key and value, so a URL keeps its = characters",
     "[url]\r\nurl=https://orvika.example/?a=1&b==2\r\n", Call::load, "url", "url", " ",
     "https://orvika.example/?a=1&b==2", "[url]\r\nurl=https://orvika.example/?a=1&b==2\r\n"},
    {"a value of 3000 characters is delivered as its first 2047", "[url]\r\nurl=" + long_value + "\r\n", Call::load,
     "url", "url", " ", long_value.substr(0, 2047), "[url]\r\nurl=" + long_value + "\r\n"},
    {"a section header in capitals is found by its lower-case name", "[Timers]\r\n1=500\r\n", Call::load, "timers", "1",
     "0", "500", "[Timers]\r\n1=500\r\n"},
    {"a key in capitals is found by its lower-case name", "[URL]\r\nURL=x\r\n", Call::load, "url", "url", " ", "x",
     "[URL]\r\nURL=x\r\n"},
    {"Cyrillic names match without regard to letter case, Yo included", "[\xA8\xC6]\r\n\xCA\xCB\xDE\xD7=1\r\n",
     Call::load, "\xB8\xE6", "\xEA\xEB\xFE\xF7", "0", "1", "[\xA8\xC6]\r\n\xCA\xCB\xDE\xD7=1\r\n"},
    {"of two equal keys the first one counts", "[url]\r\nurl=first\r\nURL=second\r\n", Call::load, "url", "url", " ",
     "first", "[url]\r\nurl=first\r\nURL=second\r\n"},
    {"of two equal sections the first one counts", "[url]\r\nother=1\r\n[url]\r\nurl=second\r\n", Call::load, "url",
     "url", "d", "d", "[url]\r\nother=1\r\n[url]\r\nurl=second\r\n"},
    {"a key above the first section belongs to no section", "top=1\r\n[form1]\r\nleft=2\r\n", Call::load, "form1",
     "top", "0", "0", "top=1\r\n[form1]\r\nleft=2\r\n"},
    {"lines without = are passed over", "[form1]\r\ntop\r\n; top is 5\r\ntop=5\r\n", Call::load, "form1", "top", "0",
     "5", "[form1]\r\ntop\r\n; top is 5\r\ntop=5\r\n"},
    {"a key of another section is not found", "[form1]\r\ntop=1\r\n[url]\r\n", Call::load, "url", "top", "0", "0",
     "[form1]\r\ntop=1\r\n[url]\r\n"},
    {"a header with blanks around it is still a header", "  [form1]\t\r\ntop=3\r\n", Call::load, "form1", "top", "0",
     "3", "  [form1]\t\r\ntop=3\r\n"},
    {"a file with LF line ends reads the same", "[form1]\ntop=7\nleft=8", Call::load, "form1", "left", "0", "8",
     "[form1]\ntop=7\nleft=8"},
    {"a CR alone ends a line", "[form1]\rtop=7\rleft=8\r", Call::load, "form1", "left", "0", "8",
     "[form1]\rtop=7\rleft=8\r"},
    {"lines that end CR CR LF read without a CR in the value", "[form1]\r\r\ntop=7\r\r\n", Call::load, "form1", "top",
     "0", "7", "[form1]\r\r\ntop=7\r\r\n"},
    {"a CR inside a value ends the value's line", "[url]\r\nurl=ab\rcd=x\r\n", Call::load, "url", "url", " ", "ab",
     "[url]\r\nurl=ab\rcd=x\r\n"},
    {"blanks just inside the brackets of a header are dropped", "[ \v form1\t]\r\ntop=3\r\n", Call::load, "form1",
     "top", "0", "3", "[ \v form1\t]\r\ntop=3\r\n"},
    {"a header's name ends at its first ] and the rest of the line is ignored",
     "[form1] ; window\r\ntop=3\r\n[a]b]\r\nk=4\r\n", Call::load, "a", "k", "0", "4",
     "[form1] ; window\r\ntop=3\r\n[a]b]\r\nk=4\r\n"},
    {"a header without its ] is named by the rest of its line", "[form1 \r\ntop=3\r\n", Call::load, "form1", "top", "0",
     "3", "[form1 \r\ntop=3\r\n"},
    {"a line opening with [ is a header, so it ends the section above it", "[form1]\r\n[x=1\r\ntop=3\r\n", Call::load,
     "form1", "top", "0", "0", "[form1]\r\n[x=1\r\ntop=3\r\n"},
    {"vertical tabs around the key and the value are blanks", "[form1]\r\n\vtop \v=\v 47\v\r\n", Call::load, "form1",
     "top", " ", "47", "[form1]\r\n\vtop \v=\v 47\v\r\n"},
    {"a NUL ends a value", "[form1]\r\nleft=ab\0cd\r\n"s, Call::load, "form1", "left", " ", "ab",
     "[form1]\r\nleft=ab\0cd\r\n"s},
    {"quotes are looked for in what comes before a NUL", "[login]\r\nlogin='ab\0cd'\r\n"s, Call::load, "login", "login",
     " ", "'ab", "[login]\r\nlogin='ab\0cd'\r\n"s},

    // Writing.
    {"the first write creates the file with the section header and the value line", std::nullopt, Call::save, "url",
     "url", "https://orvika.example/", "", "[url]\r\nurl=https://orvika.example/\r\n"},
    {"writing an existing key changes only its line and keeps its spelling",
     "; made by hand\r\n[Form1]\r\n  TOP = 1 \r\n; note\r\nleft=2\r\n", Call::save, "form1", "top", "47", "",
     "; made by hand\r\n[Form1]\r\nTOP=47\r\n; note\r\nleft=2\r\n"},
    {"a missing key goes after the last value line of its section, before the blank and comment lines that end it",
     "[form1]\r\ntop=1\r\n\r\n; addresses\r\n[url]\r\nurl=x\r\n", Call::save, "form1", "left", "5", "",
     "[form1]\r\ntop=1\r\nleft=5\r\n\r\n; addresses\r\n[url]\r\nurl=x\r\n"},
    {"a missing key in a section without values goes right after its header", "[form1]\r\n; empty\r\n[url]\r\n",
     Call::save, "form1", "left", "5", "", "[form1]\r\nleft=5\r\n; empty\r\n[url]\r\n"},
    {"a missing section goes at the end of the file", "[form1]\r\ntop=1\r\n", Call::save, "url", "url", "x", "",
     "[form1]\r\ntop=1\r\n[url]\r\nurl=x\r\n"},
    {"a last line without a line end gets one before the added line", "[form1]\r\ntop=1", Call::save, "form1", "left",
     "2", "", "[form1]\r\ntop=1\r\nleft=2\r\n"},
    {"a file with LF line ends keeps them on the lines that are not written", "[form1]\ntop=1\nleft=2\n", Call::save,
     "form1", "top", "9", "", "[form1]\ntop=9\r\nleft=2\n"},
    {"a file with lines ending CR alone is written in place, the written line ending CR LF", "[form1]\rtop=1\rleft=2\r",
     Call::save, "form1", "top", "9", "", "[form1]\rtop=9\r\nleft=2\r"},
    {"a line added after a last line ending CR alone gets no second line end", "[form1]\rtop=1\r", Call::save, "form1",
     "left", "5", "", "[form1]\rtop=1\rleft=5\r\n"},
    {"a file with lines ending CR CR LF is written in place, the written line ending CR LF",
     "[url]\r\r\nurl=a\r\r\n[login]\r\r\nlogin=b\r\r\n", Call::save, "url", "url", "c", "",
     "[url]\r\r\nurl=c\r\n[login]\r\r\nlogin=b\r\r\n"},
    {"a new key in a file with lines ending CR CR LF joins its section", "[url]\r\r\nurl=a\r\r\n[login]\r\r\n",
     Call::save, "url", "x", "1", "", "[url]\r\r\nurl=a\r\r\nx=1\r\n[login]\r\r\n"},
    {"a write finds a section whose header has blanks inside its brackets and a comment after them",
     "[ Form1 ] ; window\r\ntop=1\r\n", Call::save, "form1", "top", "2", "", "[ Form1 ] ; window\r\ntop=2\r\n"},
    {"of two equal keys the write replaces the first", "[url]\r\nurl=a\r\nurl=b\r\n", Call::save, "url", "url", "c", "",
     "[url]\r\nurl=c\r\nurl=b\r\n"},
    {"of two equal sections the write goes to the first", "[url]\r\nother=1\r\n[URL]\r\nurl=b\r\n", Call::save, "url",
     "url", "c", "", "[url]\r\nother=1\r\nurl=c\r\n[URL]\r\nurl=b\r\n"},
    {"a key above the first section is left alone by a write", "top=1\r\n[form1]\r\n", Call::save, "form1", "top", "2",
     "", "top=1\r\n[form1]\r\ntop=2\r\n"},
    {"an empty value is written as a key with nothing after its =", "[login]\r\nlogin=bob\r\n", Call::save, "login",
     "login", "", "", "[login]\r\nlogin=\r\n"},
    {"a value's bytes are written as they are, Cyrillic and blanks included", "", Call::save, "login", "login",
     " \xE1\xEE\xE1 ", "", "[login]\r\nlogin= \xE1\xEE\xE1 \r\n"},

    // Files in UTF-16LE, as Windows reads and writes them.
    {"a UTF-16LE file is read in code page 1251", utf16le(u"[login]\r\nlogin=Иван\r\n"), Call::load, "login", "login",
     " ", "\xC8\xE2\xE0\xED", utf16le(u"[login]\r\nlogin=Иван\r\n")},
    {"in a UTF-16LE file a character that code page 1251 cannot hold reads as ?, each half of a pair too",
     utf16le(u"[login]\r\nlogin=J\u00F6rg \u65E5 \U0001F600 \u2116\r\n"), Call::load, "login", "login", " ",
     "J?rg ? ?? \xB9", utf16le(u"[login]\r\nlogin=J\u00F6rg \u65E5 \U0001F600 \u2116\r\n")},
    {"in a UTF-16LE file Cyrillic names match without regard to letter case", utf16le(u"[ЁЖ]\r\nКЛЮЧ=1\r\n"),
     Call::load, "\xB8\xE6", "\xEA\xEB\xFE\xF7", "0", "1", utf16le(u"[ЁЖ]\r\nКЛЮЧ=1\r\n")},
    {"in a UTF-16LE file blanks and quotes around a value go", utf16le(u"[a]\r\n k = \"x\" \r\n"), Call::load, "a", "k",
     " ", "x", utf16le(u"[a]\r\n k = \"x\" \r\n")},
    {"in a UTF-16LE file a NUL ends a value", utf16le(u"[a]\r\nn=ab\0cd\r\n"s), Call::load, "a", "n", " ", "ab",
     utf16le(u"[a]\r\nn=ab\0cd\r\n"s)},
    {"in a UTF-16LE file a missing key yields the default without its trailing blanks", utf16le(u"[a]\r\nk=1\r\n"),
     Call::load, "a", "missing", "d  ", "d", utf16le(u"[a]\r\nk=1\r\n")},
    {"a UTF-16LE file that holds only its mark holds no keys", utf16le(u""), Call::load, "form1", "top", "0", "0",
     utf16le(u"")},
    {"a file of the mark's first byte alone is code page 1251 text", "\xFF", Call::load, "form1", "top", "0", "0",
     "\xFF"},
    {"a write to a UTF-16LE file replaces the value's code units and keeps every other character",
     utf16le(u"; \u65E5\u672C \U0001F600\r\n[Form1]\r\n  TOP = 1 \r\nleft=2\r\n"), Call::save, "form1", "top", "\xE6 5",
     "", utf16le(u"; \u65E5\u672C \U0001F600\r\n[Form1]\r\nTOP=ж 5\r\nleft=2\r\n")},
    {"a key that a UTF-16LE file spells with a character outside the code page keeps it when its value is written",
     utf16le(u"[a]\r\nk\u00F6=1\r\n"), Call::save, "a", "k?", "2", "", utf16le(u"[a]\r\nk\u00F6=2\r\n")},
    {"a new key and a new section go into a UTF-16LE file as UTF-16LE", utf16le(u"[form1]\r\ntop=1"), Call::save,
     "form1", "left", "\xC6", "", utf16le(u"[form1]\r\ntop=1\r\nleft=Ж\r\n")},
    {"a UTF-16LE file of its mark alone gets its first section in UTF-16LE", utf16le(u""), Call::save, "url", "url",
     "x", "", utf16le(u"[url]\r\nurl=x\r\n")},
    {"an odd last byte of a UTF-16LE file stays at its end", utf16le(u"[url]\r\nurl=a\r\n") + "\x41", Call::save,
     "login", "login", "b", "", utf16le(u"[url]\r\nurl=a\r\n[login]\r\nlogin=b\r\n") + "\x41"},
};

} // namespace

TEST_SUITE("ini_file")
{
    // doctest runs the whole test case again for each subcase, so every row starts with a new
    // folder and a failure in one row leaves the others to run.
    TEST_CASE("the settings primitives follow the INI rules on the file's bytes")
    {
        for (const auto& c : ini_cases) {
            SUBCASE(c.name)
            {
                const TempFolder folder;
                const auto file = folder.path() / "orvika.ini";
                // An empty string still creates a file, of zero length, which is a different case
                // from nullopt, where the path stays absent.
                if (c.before)
                    put_file_bytes(file, *c.before);
                const SettingsFile settings(file);

                if (c.call == Call::load) {
                    // A marker that none of the rows expects from a file or a default, so a load
                    // that leaves the variable alone can be told from one that stores an empty
                    // value.
                    std::string out = "unchanged";
                    settings.load_setting(c.section, c.key, c.value_or_default, out);
                    CHECK(out == c.loaded);
                } else {
                    // The value comes before the key here, while load_setting takes the key
                    // second. All three arguments are strings, so swapping them would compile and
                    // write the wrong line.
                    settings.save_setting(c.section, c.value_or_default, c.key);
                }
                // Both sides are optionals, so an absent file matches nullopt and nothing else.
                // For load rows this is the check that reading did not write.
                CHECK(file_bytes(file) == c.after);
                // Nothing else appears beside the file: no temporary file stays.
                CHECK(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator())
                      == (c.after ? 1 : 0));
            }
        }
    }

    // Compares the two forms of find_ini_value with each other, not with the row's expected text,
    // which the table test above already covers. A difference means that state was lost where two
    // pieces meet.
    TEST_CASE("a value read through pieces of any size is the value read whole")
    {
        for (const auto& c : ini_cases) {
            // Save rows have no read to compare, and rows without a file have no bytes to cut up.
            if (c.call != Call::load || !c.before)
                continue;
            const std::string name = c.name;
            CAPTURE(name);
            // Only a view; the bytes belong to the table, which lives until the program ends.
            const std::string_view content = *c.before;
            // Size 1 puts a boundary between any two bytes, so CR LF, CR CR LF, quotes and headers
            // are all split somewhere. The other sizes move the boundaries to different places.
            for (const std::size_t size : {1, 2, 3, 7}) {
                CAPTURE(size);
                // Plays the part of a file reader. A false from the sink ends the loop early, yet
                // the source still returns true, because stopping early is not a failed read.
                const auto in_pieces = [&](const orvika::settings::IniPieceSink& sink) {
                    // The last piece may be shorter, since substr stops at the end: 10 bytes in
                    // pieces of 7 arrive as 7 and 3.
                    for (std::size_t at = 0; at < content.size(); at += size) {
                        if (!sink(content.substr(at, size)))
                            break;
                    }
                    return true;
                };
                // The results are compared as returned, so finding nothing must also agree, not
                // just the text of a found value.
                CHECK(orvika::settings::find_ini_value(in_pieces, c.section, c.key)
                      == orvika::settings::find_ini_value(content, c.section, c.key));
            }
        }
    }

    // Each row would break the round trip. Written as it stands, "a\nb" would put b on a line of
    // its own and read back as "a"; the section "a]b" would be read as "a", because a header's
    // name ends at its first ]; and " url" would lose its blank and no longer match.
    TEST_CASE("names and values that a read would not give back as they are cannot be written")
    {
        const struct
        {
            const char* name;
            std::string section;
            std::string key;
            // Only one field of a row is bad and the others are acceptable, so the exception can
            // come only from the field that the row is about.
            std::string value;
        } refused[] = {
            {"a CR in the value", "url", "url", "a\rb"},
            {"an LF in the value", "url", "url", "a\nb"},
            {"a NUL in the value", "url", "url", "a\0b"s},
            {"a ] in the section name", "a]b", "k", "v"},
            {"blanks around the section name", " url", "url", "v"},
            {"a vertical tab after the section name", "url\v", "url", "v"},
            {"a vertical tab before the key", "url", "\vurl", "v"},
            {"a NUL in the key", "url", "u\0rl"s, "v"},
        };
        for (const auto& c : refused) {
            const std::string name = c.name;
            CAPTURE(name);
            // Works on text alone, starting from empty content, so no file is needed. The cast
            // discards the result, which is of no interest when the call should throw.
            CHECK_THROWS_AS(static_cast<void>(orvika::settings::with_ini_value("", c.section, c.key, c.value)),
                            std::invalid_argument);
        }
    }

    // Checks the decoder against the conversion of the whole text, which is itself first checked
    // against a literal, so the two cannot agree on a wrong answer.
    TEST_CASE("a UTF-16LE file reads the same in pieces of any size")
    {
        // Holds a letter outside code page 1251, a surrogate pair, Cyrillic letters and one odd
        // byte at the end, which is half a code unit and must produce no character.
        const std::string file = utf16le(u"[login]\r\nlogin=J\u00F6rg \U0001F600 Иван\r\n") + "\x41";
        // The two bytes skipped are the mark FF FE, which is not part of the text.
        const std::string whole = orvika::settings::utf16le_as_cp1251(std::string_view(file).substr(2));
        CHECK(whole == "[login]\r\nlogin=J?rg ?? \xC8\xE2\xE0\xED\r\n");
        // Size 1 splits the mark and every code unit, and size 2 keeps units whole but parts the
        // two halves of the surrogate pair. Sizes 3 and 7 are odd, so their boundaries fall by
        // turns between units and inside them.
        for (const std::size_t size : {1, 2, 3, 7}) {
            CAPTURE(size);
            // Starts empty for each size; the sink appends to it by reference, so it gathers the
            // decoder's output in order.
            std::string handed_on;
            const orvika::settings::IniPieceSink sink = [&](std::string_view piece) {
                handed_on += piece;
                return true;
            };
            orvika::settings::IniPieceDecoder decoder(sink);
            // The sink always answers true, so take has no reason to ask for a stop. REQUIRE ends
            // the test if it does, as the comparison below would then be of a cut text.
            for (std::size_t at = 0; at < file.size(); at += size)
                REQUIRE(decoder.take(std::string_view(file).substr(at, size)));
            // Has to follow the last piece and come before the checks, since only here does the
            // decoder learn that no more bytes will arrive and that the odd byte has no partner.
            decoder.finish();
            CHECK(decoder.encoding() == orvika::settings::IniEncoding::utf16le);
            CHECK(handed_on == whole);
        }
    }

    // A refusal must be an error and not an empty result: if the file passed for one without keys,
    // the program would go on with defaults and a later save could spoil it.
    TEST_CASE("a UTF-16BE file is neither read nor written, and stays as it was")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        // The UTF-16BE form of "[url]\r\nurl=x\r\n" after its mark FE FF.
        const std::string content = "\xFE\xFF\0[\0u\0r\0l\0]\0\r\0\n\0u\0r\0l\0=\0x\0\r\0\n"s;
        put_file_bytes(file, content);
        const SettingsFile settings(file);
        // Compared in full, so the wording, the path and the advice on encodings are part of what
        // is tested. It is shown to the user and changes here and in the program together.
        const std::string message = "Файл настроек " + file.string()
            + " записан в кодировке UTF-16BE, которую программа не читает; он оставлен как есть. "
              "Сохраните его в кодировке windows-1251 или UTF-16LE.";

        std::string out = "unchanged";
        CHECK_THROWS_WITH_AS(settings.load_setting("url", "url", " ", out), message.c_str(),
                             orvika::settings::UnsupportedEncodingError);
        // The exception has to leave before the caller's variable is assigned, not even with the
        // default.
        CHECK(out == "unchanged");
        CHECK_THROWS_WITH_AS(settings.save_setting("url", "y", "url"), message.c_str(),
                             orvika::settings::UnsupportedEncodingError);
        CHECK(file_bytes(file) == content);
        // The refused save must not leave a temporary file beside the settings file.
        CHECK(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()) == 1);
    }

    // Uses separate writes as the model for write_all, so the expected bytes need not be spelled
    // out and the rules for placing lines stay in the table above.
    TEST_CASE("many values written at once leave the bytes that one write per value leaves")
    {
        // A save's values, in its order, over files of each kind the program meets.
        const orvika::settings::IniValue values[] = {
            {"form1", "top", "30"},    {"form1", "left", "20"},        {"url", "url", "https://site.example/?a=b"},
            {"login", "login", "bob"}, {"login", "passwd", "v1:AAAA"}, {"work", "auto", "1"},
            {"timers", "1", "300"},    {"timers", "2", "450"},         {"watch", "on", "0"}};
        // The hand-edited file exercises most placements: timers 1 is added after "2=9", then
        // timers 2 replaces that line; passwd goes after login, before the blank line; and the
        // last line, "x=1", needs a line end before the form1 section can follow it.
        const struct
        {
            const char* name;
            std::optional<std::string> before;
        } files[] = {
            {"no file", std::nullopt},
            {"a file edited by hand with LF line ends and a comment",
             "; mine\n[login]\nlogin=old\n\n[timers]\n2=9\n[other]\nx=1"},
            {"a UTF-16LE file", utf16le(u"; \u65e5\u672c\r\n[url]\r\nurl=old\r\n")},
        };
        for (const auto& f : files) {
            SUBCASE(f.name)
            {
                const TempFolder folder;
                const auto one_by_one = folder.path() / "one_by_one.ini";
                const auto at_once = folder.path() / "at_once.ini";
                // Both files start from the same bytes, or both are absent, so any difference at
                // the end comes from the way of writing.
                if (f.before) {
                    put_file_bytes(one_by_one, *f.before);
                    put_file_bytes(at_once, *f.before);
                }
                // A new IniFile for every value makes each write start from what the one before
                // left on disk.
                for (const auto& v : values)
                    orvika::settings::IniFile(one_by_one).write(v.section, v.key, v.value);

                orvika::settings::IniFile(at_once).write_all(values);

                // Without this, two absent files would compare equal as nullopt and the test would
                // pass with nothing written.
                REQUIRE(file_bytes(one_by_one));
                CHECK(file_bytes(at_once) == file_bytes(one_by_one));
            }
        }
    }

    // write_all must be all or nothing as far as validity goes, so that a save does not mix new
    // values with old ones.
    TEST_CASE("a value that cannot be written stops the whole write before the file is touched")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        const std::string before = "[login]\r\nlogin=old\r\n";
        put_file_bytes(file, before);
        // The valid value comes first on purpose: checking each value just before writing it would
        // already have put login=new into the file when the second one, with its LF, is refused.
        const orvika::settings::IniValue values[] = {{"login", "login", "new"}, {"url", "url", "a\nb"}};

        CHECK_THROWS_AS(orvika::settings::IniFile(file).write_all(values), std::invalid_argument);

        CHECK(file_bytes(file) == before);
    }

    TEST_CASE("a folder where the file should be reads as no file and cannot be written")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        fs::create_directory(file);
        const SettingsFile settings(file);

        // Differs from what the default " " would yield, an empty string, so the check shows that
        // the variable was not assigned at all.
        std::string out = "0";
        settings.load_setting("form1", "top", " ", out);
        CHECK(out == "0");
        CHECK_THROWS_WITH_AS(settings.save_setting("form1", "1", "top"),
                             ("Не удаётся записать файл настроек " + file.string()).c_str(), WriteError);
        // The failed save must not have removed or replaced the folder.
        CHECK(fs::is_directory(file));
    }

#ifndef _WIN32
    // Windows has its own read-only rule, the file's attribute
    // (windows_file_test.cpp).
    TEST_CASE("a read-only file cannot be written, even by the superuser, and stays as it was")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        const std::string content = "[form1]\r\ntop=1\r\n";
        put_file_bytes(file, content);
        // Takes the write bit from everyone. On POSIX these bits stop neither the superuser's open
        // nor a rename over the file, which depends on the folder, so the refusal has to come from
        // looking at the file's mode.
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const SettingsFile settings(file);

        // Both a write that replaces a line and one that adds a section.
        for (const auto& entry : {std::pair{"form1", "top"}, std::pair{"url", "url"}}) {
            const std::string key = entry.second;
            CAPTURE(key);
            // The value "2" differs from the stored 1, so a write that went through despite the
            // error would show in the bytes checked after the loop.
            CHECK_THROWS_WITH_AS(settings.save_setting(entry.first, "2", key),
                                 ("Не удаётся записать файл настроек " + file.string()).c_str(), WriteError);
        }
        CHECK(file_bytes(file) == content);
        CHECK(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()) == 1);
    }
#endif

    TEST_CASE("the error names the file's full path when the file was given by a relative path")
    {
        const TempFolder folder;
        // The working directory is shared by the whole process, so it is remembered here and put
        // back at the end; later tests would otherwise resolve relative paths against this folder.
        const auto previous = fs::current_path();
        fs::current_path(folder.path());
        // A folder in the file's place is a simple way to make the save fail and so obtain the
        // message.
        fs::create_directory("orvika.ini");
        CHECK_THROWS_WITH_AS(SettingsFile("orvika.ini").save_setting("url", "x", "url"),
                             ("Не удаётся записать файл настроек " + (folder.path() / "orvika.ini").string()).c_str(),
                             WriteError);
        fs::current_path(previous);
    }

#ifndef _WIN32
    // POSIX permission bits and flock; windows_file_test.cpp holds the
    // Windows counterparts (attributes, open handles).
    TEST_CASE("a rewrite keeps the file's permission bits")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        put_file_bytes(file, "[url]\r\nurl=a\r\n");
        // This is mode 0640, chosen to differ from the 0600 that a newly made settings file gets.
        // A rewrite that replaced the file and kept the new file's own mode would fail here.
        const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
        fs::permissions(file, mode);

        SettingsFile(file).save_setting("url", "b", "url");
        CHECK(fs::status(file).permissions() == mode);
        CHECK(file_bytes(file) == "[url]\r\nurl=b\r\n");
    }

    // A save that renamed its new file over the given path would turn the link into a plain file
    // and leave the real one with old contents, so the chain must be followed to its end first.
    TEST_CASE("a save through a symbolic link replaces the file it points to, keeps its mode, and leaves the link")
    {
        const TempFolder folder;
        const auto real = folder.path() / "synced" / "orvika.ini";
        fs::create_directory(real.parent_path());
        put_file_bytes(real, "; mine\r\n[url]\r\nurl=a\r\n");
        const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
        fs::permissions(real, mode);
        // A relative link, through a second one, as a user would make them by hand.
        const auto middle = folder.path() / "synced" / "current.ini";
        // A relative target counts from the folder that holds the link, so this one names the real
        // file in "synced". Resolved against the outer folder, it would name the outer link and go
        // round in a circle.
        fs::create_symlink("orvika.ini", middle);
        const auto link = folder.path() / "orvika.ini";
        fs::create_symlink("synced/current.ini", link);

        SettingsFile(link).save_setting("url", "b", "url");

        CHECK(file_bytes(real) == "; mine\r\n[url]\r\nurl=b\r\n");
        CHECK(fs::status(real).permissions() == mode);
        // read_symlink returns the target as stored and fails on anything but a link, so this
        // shows both that the link survives and that its relative text was not rewritten.
        CHECK(fs::read_symlink(link) == "synced/current.ini");
        CHECK(fs::read_symlink(middle) == "orvika.ini");
        // No temporary file stays in either folder.
        CHECK(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()) == 2);
        // The two entries are the real file and the middle link; in the outer folder they are
        // "synced" and the outer link.
        CHECK(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()) == 2);
        std::string out;
        SettingsFile(link).load_setting("url", "url", " ", out);
        CHECK(out == "b");
    }

    // The link dangles at first: a load treats that as no file, and a save creates the target
    // without replacing the link.
    TEST_CASE("a save through a link to a file that is not there yet makes that file, for its owner only")
    {
        const TempFolder folder;
        const auto real = folder.path() / "synced" / "orvika.ini";
        fs::create_directory(real.parent_path());
        const auto link = folder.path() / "orvika.ini";
        fs::create_symlink(real, link);
        std::string out = "unchanged";
        SettingsFile(link).load_setting("url", "url", " ", out);
        CHECK(out == "unchanged"); // no file yet

        SettingsFile(link).save_setting("url", "x", "url");

        CHECK(fs::is_symlink(link));
        CHECK(file_bytes(real) == "[url]\r\nurl=x\r\n");
        // Mode 0600, the same as for a file created without a link in between.
        CHECK(fs::status(real).permissions() == (fs::perms::owner_read | fs::perms::owner_write));
    }

    TEST_CASE("a save through a link to a read-only file fails and changes nothing")
    {
        const TempFolder folder;
        const auto real = folder.path() / "real.ini";
        put_file_bytes(real, "[url]\r\nurl=a\r\n");
        fs::permissions(real, fs::perms::owner_read);
        const auto link = folder.path() / "orvika.ini";
        fs::create_symlink(real, link);

        // The message names the link, the path the caller gave, although the mode that causes the
        // refusal is that of the file behind it.
        CHECK_THROWS_WITH_AS(SettingsFile(link).save_setting("url", "b", "url"),
                             ("Не удаётся записать файл настроек " + link.string()).c_str(), WriteError);
        CHECK(file_bytes(real) == "[url]\r\nurl=a\r\n");
        CHECK(fs::is_symlink(link));
    }

    TEST_CASE("the first save makes the file, and any folders it needs, for their owner only")
    {
        const TempFolder folder;
        // Neither "config" nor "orvika" exists yet, so the save has to create two levels of
        // folders before the file.
        const auto file = folder.path() / "config" / "orvika" / "orvika.ini";
        // Whatever the umask would let through.
        const mode_t previous = ::umask(0);
        // Runs with the umask at 0, so the modes checked below are exactly those the save asked
        // for. Under a strict umask such as 077, a file requested with 0666 would come out as 0600
        // and hide the mistake.
        SettingsFile(file).save_setting("url", "x", "url");
        ::umask(previous);

        CHECK(file_bytes(file) == "[url]\r\nurl=x\r\n");
        CHECK(fs::status(file).permissions() == (fs::perms::owner_read | fs::perms::owner_write));
        CHECK(fs::status(file.parent_path()).permissions() == fs::perms::owner_all);
        // The outer folder is checked as well, because setting the mode on the innermost one alone
        // would leave "config" open to others.
        CHECK(fs::status(file.parent_path().parent_path()).permissions() == fs::perms::owner_all);
    }

    // The lock is what tells the two cases apart: stale and live have the same name pattern and
    // the same contents, and only live is locked.
    TEST_CASE("a write removes temporary files left by a crashed writer but not one a live writer holds")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        // The pattern is a dot, the settings file's name, six varying characters and ".tmp". The
        // unrelated file follows it for another settings file's name and so must be left alone.
        const auto stale = folder.path() / ".orvika.ini.AbC123.tmp";
        const auto live = folder.path() / ".orvika.ini.XyZ789.tmp";
        const auto unrelated = folder.path() / ".other.ini.AbC123.tmp";
        for (const auto& p : {stale, live, unrelated})
            put_file_bytes(p, "[url]\r\nurl=torn");
        // A writer in progress holds the lock on its temporary file.
        const int held = ::open(live.c_str(), O_RDONLY);
        // A failure here or at the lock ends the test, since live would then be no different from
        // a stale file and its removal would be correct.
        REQUIRE(held >= 0);
        // An flock belongs to the open file description, not to the process, so the save's own
        // open of this file meets the lock even though the same process holds it. The descriptor
        // stays open until after the checks because closing it drops the lock.
        REQUIRE(::flock(held, LOCK_EX) == 0);

        SettingsFile(file).save_setting("url", "x", "url");
        CHECK_FALSE(fs::exists(stale));
        CHECK(fs::exists(live));
        CHECK(fs::exists(unrelated));
        ::close(held);
    }
#endif
}
