// The three programs' edition records, and what of them reaches the main window.
#include "app/edition.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QTimer>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "gui/html_view.h"
#include "started_form.h"
#include "support/qt_support.h"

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

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// Closes every dialog that shows up while it lives, and counts them.
class DialogCloser : public QObject {
 public:
  DialogCloser() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        ++closed;
        dialog->done(QDialog::Accepted);
      }
    });
    timer_.start(5);
  }
  int closed = 0;

 private:
  QTimer timer_;
};

class EditionFormTest : public testing::StartedFormTest {};

// Each program's own icon and silent setting, on its own data: a record hard-wired into the
// window or the view would give two of the three programs the wrong one.
TEST_F(EditionFormTest, EachEditionsIconAndSilenceReachTheWindowAndTheView) {
  const Edition* editions[] = {&kTarvel, &kMirnel, &kLommer};
  std::vector<QImage> shown_icons;
  for (const Edition* edition : editions) {
    const std::string name(edition->base_name);
    form_.reset();
    Write({{u"ДОМ", u"ДОМ, -а, м. Здание."}}, nullptr, name);
    TForm1& form = Start(*edition);
    ASSERT_TRUE(form.FormReady()) << name;

    const QImage icon = Argb(form.windowIcon().pixmap(48, 48).toImage());
    const QIcon own(
        QString::fromLatin1(edition->icon.data(), static_cast<qsizetype>(edition->icon.size())));
    EXPECT_TRUE(icon == Argb(own.pixmap(48, 48).toImage())) << name << " shows another icon";
    shown_icons.push_back(icon);

    // An alert, then a new title: the title comes only once the alert has returned. The article's
    // own page must hold the script, not the blank one before it.
    ASSERT_TRUE(testing::WaitUntil([&] { return form.Emb->PageLoaded(); })) << name;
    DialogCloser closer;
    testing::RunJs(*form.Emb, QStringLiteral("setTimeout(() => { alert('проба');"
                                             " document.title = 'после'; }, 0)"));
    ASSERT_TRUE(testing::WaitUntil([&] { return form.Emb->title() == QStringLiteral("после"); }))
        << name;
    EXPECT_EQ(closer.closed, edition->silent ? 0 : 1) << name;
  }
  EXPECT_TRUE(shown_icons[0] != shown_icons[1] && shown_icons[1] != shown_icons[2] &&
              shown_icons[0] != shown_icons[2])
      << "two editions show the same icon";
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace lexmira
