// The three programs' edition records.
#include "app/edition.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace lexmira {
namespace {

TEST(EditionTest, RecordsOfTheThreePrograms) {
  struct Case {
    const Edition& edition;
    const char* base_name;
    const char16_t* version;
    int width;
    bool silent;
  };
  const Case cases[] = {{kTarvel, "tarvel", u" 1.00 ", 216, true},
                        {kMirnel, "mirnel", u" 1.00 ", 236, true},
                        {kLommer, "lommer", u" 2.00 ", 132, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.edition.base_name, c.base_name);
    EXPECT_TRUE(c.edition.about_title.ends_with(c.version)) << c.base_name;
    EXPECT_EQ(c.edition.about_title_width, c.width);
    EXPECT_EQ(c.edition.silent, c.silent);
    EXPECT_FALSE(c.edition.caption.empty());
    const QImage icon(QString::fromLatin1(c.edition.icon.data(), c.edition.icon.size()));
    EXPECT_EQ(icon.size(), QSize(48, 48)) << c.base_name;
  }
}

}  // namespace
}  // namespace lexmira
