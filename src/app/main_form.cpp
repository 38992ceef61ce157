#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include "app/about.h"
#include "app/edition.h"
#include "app/input_hooks.h"
#include "app/keyboard_layout.h"
#include "entry/entry_keys.h"
#include "entry/history.h"
#include "gui/application.h"
#include "gui/entry_box.h"
#include "gui/html_view.h"
#include "gui/qt_text.h"
#include "gui/word_grid.h"
#include "lookup/lookup.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "view/page.h"

// The icons live in this static library; naming its resources keeps the linker from dropping
// them.
static void InitAppResources() { Q_INIT_RESOURCE(resources); }

namespace lexmira {

namespace {

constexpr int kMaxLookupFromArticle = 130;  // code units
constexpr int kLeftPanelWidth = 233;
constexpr int kPanelMinimum = 150;
constexpr int kRightPanelMinimum = 100;

QFont PixelFont(const char* family, int pixels) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

TForm1::TForm1(const Edition& edition, QWidget* parent) : QWidget(parent), edition_(edition) {
  InitAppResources();
  BuildControls();
  lookup_ = std::make_unique<Lookup>(dictionary_, *StringGrid1, *ComboBox1, *Emb);
  Emb->SetPageNameSource([this] { return lookup_->CurrentWord(); });
  wheel_router_ = std::make_unique<WheelRouter>(*this);
}

TForm1::~TForm1() {
  mouse_hook_.reset();
  wheel_router_.reset();
}

void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQString(kDesignCaption));
  setWindowIcon(QIcon(
      QString::fromLatin1(edition_.icon.data(), static_cast<qsizetype>(edition_.icon.size()))));
  setFont(PixelFont("MS Sans Serif", 11));
  setMinimumSize(400, 300);
  move(183, 115);
  resize(772, 496);

  BasePanel = new QWidget(this);
  BasePanel->setObjectName(QStringLiteral("BasePanel"));
  Splitter1 = new QSplitter(Qt::Horizontal, BasePanel);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(3);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setOpaqueResize(true);

  LeftPanel = new QWidget(Splitter1);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  LeftPanel->setMinimumWidth(kPanelMinimum);

  RightPanel = new QFrame(Splitter1);
  RightPanel->setObjectName(QStringLiteral("RightPanel"));
  RightPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  RightPanel->setLineWidth(1);
  RightPanel->setMinimumWidth(kRightPanelMinimum);
  RightPanel->installEventFilter(this);

  Splitter1->addWidget(LeftPanel);
  Splitter1->addWidget(RightPanel);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({kLeftPanelWidth, 525});
  // A drag stops where either side would become narrower than 150.
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes[0] + sizes[1];
    if (sizes[1] < kPanelMinimum && total >= 2 * kPanelMinimum) {
      Splitter1->setSizes({total - kPanelMinimum, kPanelMinimum});
    }
  });

  ComboBox1 = new TComboBox(LeftPanel);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setFont(PixelFont("Arial", 12));
  QPalette palette = ComboBox1->palette();
  palette.setColor(QPalette::Text, Qt::black);
  ComboBox1->setPalette(palette);
  ComboBox1->SetOnChange([this] { ComboBox1Change(); });
  ComboBox1->SetOnKeyDown([this](int key) { ComboBox1KeyDown(key); });
  ComboBox1->SetOnMouseEnter([this] { ComboBox1MouseEnter(); });
  ComboBox1->SetOnListMove([this](ListMove move) { MoveListRow(*StringGrid1, move); });

  SpeedButtonHelp = new QToolButton(LeftPanel);
  SpeedButtonHelp->setObjectName(QStringLiteral("SpeedButtonHelp"));
  SpeedButtonHelp->setText(QStringLiteral("?"));
  SpeedButtonHelp->setAutoRaise(true);
  SpeedButtonHelp->setFocusPolicy(Qt::NoFocus);
  connect(SpeedButtonHelp, &QToolButton::clicked, this, [this] { SpeedButtonHelpClick(); });

  StringGrid1 = new WordGrid(LeftPanel);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->viewport()->setMouseTracking(true);
  StringGrid1->viewport()->installEventFilter(this);
  LeftPanel->installEventFilter(this);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Copy1 = PopupMenu1->addAction(QStringLiteral("Копировать"));
  Copy1->setObjectName(QStringLiteral("Copy1"));
  connect(Copy1, &QAction::triggered, this, [this] { RunGuarded([this] { Copy1Click(); }); });

  Emb = new HtmlView(edition_.silent, RightPanel);
  Emb->setObjectName(QStringLiteral("Emb"));
  Emb->SetPopupMenu(PopupMenu1);

  TimerHookMouse = new QTimer(this);
  TimerHookMouse->setInterval(100);
  connect(TimerHookMouse, &QTimer::timeout, this,
          [this] { RunGuarded([this] { TimerHookMouseTimer(); }); });
  TimerHookMouse->start();
  TimerFocusWB = new QTimer(this);
  TimerFocusWB->setInterval(300);
  connect(TimerFocusWB, &QTimer::timeout, this,
          [this] { RunGuarded([this] { TimerFocusWBTimer(); }); });
  TimerFocusWB->start();

  setTabOrder(ComboBox1, StringGrid1);
  ComboBox1->setFocus();
  LayoutControls();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepMinimumOuterSize();
  LayoutControls();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepMinimumOuterSize();
}

// The minimum is for the outer window, frame included; the frame is known only once the
// window manager has framed the window, so it is looked at again as the window moves.
void TForm1::KeepMinimumOuterSize() {
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize minimum(std::max(0, 400 - frame.width()), std::max(0, 300 - frame.height()));
  if (minimumSize() != minimum) setMinimumSize(minimum);
}

// The anchors: laid out by hand, so that the design sizes hold before the window is shown.
void TForm1::LayoutControls() {
  if (Emb == nullptr) return;
  // Anchored to all four sides with margins of 8, 16, 3 and 7.
  BasePanel->setGeometry(8, 16, std::max(0, width() - 11), std::max(0, height() - 23));
  Splitter1->setGeometry(0, 0, BasePanel->width(), BasePanel->height());
  if (!isVisible()) Splitter1->refresh();  // a hidden splitter lays out only on request
  const int w = LeftPanel->width();
  ComboBox1->setGeometry(0, 0, std::max(0, w - 32), 23);
  SpeedButtonHelp->setGeometry(w - 25, 0, 23, 22);
  StringGrid1->setGeometry(0, 32, w, std::max(0, LeftPanel->height() - 32));
  Emb->setGeometry(1, 1, std::max(0, RightPanel->width() - 2),
                   std::max(0, RightPanel->height() - 2));
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) ComboBox1->setFocus(Qt::ActiveWindowFocusReason);  // active when the window opens
  shown_ = true;
  KeepMinimumOuterSize();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == LeftPanel || watched == RightPanel) && event->type() == QEvent::Resize) {
    LayoutControls();
  } else if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseMove) {
    StringGrid1MouseMove();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormShow() {
  dictionary_.SetDicName(std::string(edition_.base_name));
  setWindowTitle(ToQString(edition_.caption));
  if (!dictionary_.FindDataFiles()) {
    Application::ShowMessage(QString::fromUtf8(kDataMissing.data(), kDataMissing.size()));
    termination_requested_ = true;
    return;
  }
  dictionary_.SetGranularity(AllocationGranularity());
  lookup_->SetPageTexts(std::u16string(kHtmlHead), std::u16string(kHtmlTail));
  dictionary_.FreeIndex();
  // A history that cannot be read or created is reported, and the viewer goes on without it.
  history_loaded_ = RunGuarded([this] { LoadHistory(*ComboBox1); });
  // The index is read while the web engine brings up the blank document; what reading it met
  // is raised by LoadData, after the wait, where the index has always been loaded.
  Emb->BeginFirstDocument();
  dictionary_.ReadIndexAhead();
  Emb->ShowHtml(u"");
  dictionary_.LoadData();
  BringUpFirstArticle();
  InstallMouseHook();
  ActivateRussianLayout();
  form_ready_ = true;
}

void TForm1::BringUpFirstArticle() {
  WordList& list = lookup_->List();
  if (dictionary_.HasLetterRanges()) {
    list.ShowWindowAt(0);
    return;
  }
  list.FillAllWords();
  const std::int32_t count = dictionary_.Index().Count();
  if (count >= 2) {
    StringGrid1->SetRow(1);
    StringGrid1->SetRow(0);
  } else if (count == 1) {
    // Row 0 is current already and raises no event: show its article directly.
    lookup_->StringGrid1SelectCell(0);
  }
  ComboBox1->SetText(u"");
}

void TForm1::InstallMouseHook() { mouse_hook_ = std::make_unique<MouseHook>(*this); }

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TForm1::FormClose() {
  if (closed_) return;
  closed_ = true;
  mouse_hook_.reset();
  // Never write over a history that was not loaded; a failed write is told once and the
  // program still ends.
  if (history_loaded_) RunGuarded([this] { SaveHistory(*ComboBox1); });
  dictionary_.FreeIndex();
  dictionary_.CloseStore();
}

void TForm1::ComboBox1Change() { lookup_->ComboBox1Change(); }

void TForm1::ComboBox1KeyDown(int key) {
  if (key == Qt::Key_Shift) ComboBox1->SetText(u"");
}

// The window's own focused control: the application's focus widget is the drop-down's list
// while that is open, and none at all while another program is in front.
bool TForm1::EntryHasFocus() const {
  const QWidget* focus = focusWidget();
  return focus != nullptr && (focus == ComboBox1 || focus->parentWidget() == ComboBox1);
}

void TForm1::ComboBox1MouseEnter() {
  if (!form_ready_ || EntryHasFocus()) return;
  StringGrid1MouseMove();
}

void TForm1::StringGrid1MouseMove() {
  ComboBox1->setFocus(Qt::MouseFocusReason);
  ComboBox1->SetCaretToEnd();
}

void TForm1::SpeedButtonHelpClick() {
  About1 = new TAbout1(edition_, this);
  About1->exec();
}

bool TForm1::InArticleArea(const QPoint& global) const {
  const QPoint top_left = Emb->mapToGlobal(QPoint(0, 0));
  return global.x() > top_left.x() && global.x() < top_left.x() + Emb->width() &&
         global.y() > top_left.y() && global.y() < top_left.y() + Emb->height();
}

void TForm1::TimerHookMouseTimer() {
  TimerHookMouse->stop();
  const std::u16string word = Trim(Emb->SelectedTextAtDoubleClick());
  if (word.empty() || word.size() > kMaxLookupFromArticle) return;
  AddToHistory(*ComboBox1, lookup_->CurrentWord());
  ComboBox1->SetText(word);
  ComboBox1Change();
}

void TForm1::TimerFocusWBTimer() {
  if (!InArticleArea(QCursor::pos())) return;
  if (!EntryHasFocus()) return;  // no focused control, or another one
  // The entry box loses the focus, and with it its drop-down.
  ComboBox1->hidePopup();
  Emb->SetFocusToDoc();
}

void TForm1::Copy1Click() {
  QGuiApplication::clipboard()->setText(ToQString(Emb->GetSelectedText()));
}

}  // namespace lexmira
