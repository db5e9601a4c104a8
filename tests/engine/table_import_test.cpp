// The typed table importer.

#include <zav/dimp.h>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;
using testing::StrEq;

// Writes small text files, imports them and compares the typed columns or the chain of error
// messages. import_text() fills the shared table and returns an empty string on success, and
// column() then reads from that table, so it may be called only after an import that has set it.
// Four column names and their codes are fixed for these imports, with "Skip" standing for a column
// that is dropped. Two tests bypass the table and call the line reader and the argument parser
// directly.
class TableImport : public EngineTest {
protected:
    std::string import_text(const std::string& text, const char* start = nullptr, const char* end = nullptr) {
        static const char* names[] = {"Skip", "Count", "Real", "Label"};
        static const uint32_t codes[] = {ZAV_DIMP_IGNORE, ZAV_DIMP_INTEGER, ZAV_DIMP_DOUBLE, ZAV_DIMP_STRING};
        const std::string path = directory.write("table", text);
        return messages(zav_dimp_import(path.c_str(), start, end, 4, names, nullptr, codes, &table, pool()));
    }

    // The index counts kept columns, not those of the file, and nothing checks T: it has to be
    // int32_t, double or const char* to suit the code of the column.
    template <typename T>
    std::vector<T> column(int index) {
        const T* values = static_cast<T*>(table.kept_columns[index].values);
        return {values, values + table.rows};
    }

    ScratchDirectory directory;
    zav_dimp_t table;
};

TEST_F(TableImport, ReadsTheTaggedSection) {
    // Names match in any case, and commas and equal signs only separate. In the first row x fills
    // the skipped column and "surplus" has no column to go to. The backslash joins the next line
    // to the second row, which gives 3, 4 and 1e3 and leaves its label null.
    ASSERT_EQ(import_text("junk\n BEGIN \nData COUNT skip real Label\n\n1, x = 2.5 \"a b\" surplus\r\n"
                          "3 4 \\\n 1e3\nEND\n5\n",
                          "BEGIN", "END"),
              "");
    EXPECT_THAT(std::vector(table.column_types, table.column_types + table.column_count),
                ElementsAre(1, 0, 2, 3));
    ASSERT_EQ(table.kept_count, 3);
    EXPECT_THAT(column<int32_t>(0), ElementsAre(1, 3));
    EXPECT_THAT(column<double>(1), ElementsAre(2.5, 1000));
    EXPECT_THAT(column<const char*>(2), ElementsAre(StrEq("a b"), nullptr));
}

TEST_F(TableImport, KeepsManyRowsLongLinesAndAnUnfinishedRow) {
    std::string text = "Data Count\n";
    std::vector<int32_t> expected;
    for (int row = 0; row < 250; ++row) {
        // The indent grows by 41 spaces per row, up to 249 * 41 = 10209, so that late lines
        // outgrow a buffer of modest size.
        text += std::string(row * 41, ' ') + std::to_string(expected.emplace_back(1'000'000 + row)) + "\n";
    }
    expected.push_back(7);
    // The file ends while a continuation is still open. The 7 read so far counts as row 251.
    ASSERT_EQ(import_text(text + "7 \\\n"), "");
    EXPECT_EQ(column<int32_t>(0), expected);
}

TEST_F(TableImport, NamesWhatIsWrong) {
    const std::string context = "Cannot import Zav data.|Cannot read Zav data.|";
    EXPECT_EQ(import_text("Data Count\n", "BEGIN"), context + "Start tag 'BEGIN' has not been found");
    const std::pair<const char*, const char*> cases[] = {
        {"Data", "Unknown import format"},
        {"Data 1", "Unknown import format"},
        {"data Count", "Unknown import command 'data' has been found"},
        {"Data Mass", "Unknown import data type 'Mass' has been found"},
        {"Data Skip", "Nothing to import: all data fields should be ignored."},
        {"Data Count Real\n1 2.5\n3 4",
         "Cannot import data (row=2,col=2) wrong format: expected 'Double', found 'Integer'."},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(import_text(text), context + message);
    // Rows before the faulty one stay in the table after an error: 2.5 from row 1 is there, the 4
    // of row 2 is not. This relies on the failing row being the last case above.
    EXPECT_THAT(column<double>(1), ElementsAre(2.5));
}

TEST_F(TableImport, HandsOverLinesTrimmedOnlyWithAnEndTag) {
    const auto read = [&](const std::string& path, const char* end) {
        const auto note = [](char* line, void* lines, apr_pool_t*, void*) -> zavkl_error_t* {
            static_cast<std::string*>(lines)->append(line).append("|");
            return nullptr;
        };
        return messages(zav_dimp_read(path.c_str(), nullptr, end, note, &events, pool(), nullptr));
    };
    const std::string path = directory.write("lines", " a \nEND\nb");
    EXPECT_EQ(read(path, nullptr), "");
    // Without an end tag the lines arrive raw, with spaces and newlines. With one they are
    // trimmed, and reading stops at the tag without handing it over, so b is not seen.
    EXPECT_EQ(take_events(), " a \n|END\n|b|");
    EXPECT_EQ(read(path, "END"), "");
    EXPECT_EQ(take_events(), "a|");
    EXPECT_THAT(read(directory.path("none"), nullptr),
                StartsWith("Cannot read Zav data.|Cannot open file '"));
}

TEST_F(TableImport, TakesTheArgumentsOfAnImportMethodApart) {
    char* texts[3] = {};
    const auto take = [&](const std::vector<std::string>& sources) {
        return messages(
            zav_dimp_zavfmtargs(arguments(sources), texts, texts + 1, texts + 2, nullptr, pool()));
    };
    // The three arguments land in order in the three output pointers. One argument is also a valid
    // count, so a lone 1 fails for its type and an empty list for its number.
    EXPECT_EQ(take({"\"f\"", "\"a\"", "\"b\""}), "");
    EXPECT_THAT(texts, ElementsAre(StrEq("f"), StrEq("a"), StrEq("b")));
    EXPECT_EQ(take({"1"}), "Expected string as a parameter.");
    EXPECT_EQ(take({"\"f\"", "1", "\"b\""}), "Expected string as a second parameter.");
    EXPECT_EQ(take({}), "Incorrect number of arguments: 0 (expected 1 or 3)");
}

}  // namespace
}  // namespace zav::test
