// The default error report: the message, with a full stop only after a last character above
// U+002E.
#include "gui/application.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/qt_support.h"

namespace lexmira {
namespace {

// The rule looks at the last decoded character, so Ё counts as U+0401. A quote (U+0022), a bracket
// (U+0029) and a blank (U+0020) lie below the bound and get no stop, while a digit (U+0030) and a
// colon (U+003A) do. An empty message has no last character and stays empty.
TEST(ApplicationTest, FullStopOnlyAfterALastCharacterAboveU002E) {
  struct Case {
    const char* message;
    const char* report;
  };
  const Case cases[] = {
      {"Файл не найден", "Файл не найден."},
      {"Read beyond end of file.", "Read beyond end of file."},  // never a second one
      {"ends in a slash /", "ends in a slash /."},               // U+002F, the first above
      {"ends in a hyphen -", "ends in a hyphen -"},              // U+002D
      {"ends in a comma,", "ends in a comma,"},
      {"ends in a bracket)", "ends in a bracket)"},
      {"ends in a blank ", "ends in a blank "},
      {"ends in a digit 0", "ends in a digit 0."},
      {"ends in a colon:", "ends in a colon:."},
      {"ends in a quote \"", "ends in a quote \""},
      {"ends in Ё", "ends in Ё."},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorReportText(QString::fromUtf8(c.message)), QString::fromUtf8(c.report))
        << c.message;
  }
}

TEST(ApplicationTest, AnErrorThatEscapesIsReportedWithTheRule) {
  // The catcher must exist before the first throw, as RunGuarded turns the exception into a report
  // at once instead of passing it on.
  testing::ReportCatcher reports;
  RunGuarded([] { throw std::runtime_error("Ошибка открытия файла"); });
  RunGuarded([] { throw std::runtime_error("Access denied."); });
  EXPECT_EQ(reports.Reports(), (QStringList{QStringLiteral("Ошибка открытия файла."),
                                            QStringLiteral("Access denied.")}));
}

}  // namespace
}  // namespace lexmira
