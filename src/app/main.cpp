// The program entry of one edition, chosen by LEXMIRA_EDITION.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/edition.h"
#include "app/input_hooks.h"
#include "app/main_form.h"
#include "app/termination_signals.h"
#include "gui/application.h"
#include "gui/article_scheme.h"
#include "gui/engine_options.h"
#include "gui/rendering.h"

#if LEXMIRA_EDITION == 1
#define LEXMIRA_EDITION_RECORD kTarvel
#elif LEXMIRA_EDITION == 2
#define LEXMIRA_EDITION_RECORD kMirnel
#elif LEXMIRA_EDITION == 3
#define LEXMIRA_EDITION_RECORD kLommer
#else
#error "LEXMIRA_EDITION must be 1, 2 or 3"
#endif

int main(int argc, char** argv) {
  // Looked at before anything else: a signal the program was started with ignored stays so.
  lexmira::TerminationSignals termination;
  const lexmira::Edition& edition = lexmira::LEXMIRA_EDITION_RECORD;
  // Chosen before the toolkit starts: it decides whether an OpenGL driver is loaded at all.
  lexmira::UseRendering(lexmira::ChooseRendering(lexmira::ProbeDisplay()));
  lexmira::SetEngineOptions();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  lexmira::RegisterArticleScheme();
  // The viewer speaks Russian, the web engine's own pages (a link that fails, say) included.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // The program has no options: the toolkit sees only its name, so -reverse, -style or
  // -stylesheet change nothing.
  char fallback_name[] = "lexmira";
  char* toolkit_argv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name, nullptr};
  int toolkit_argc = 1;
  lexmira::Application app(toolkit_argc, toolkit_argv);
  QCoreApplication::setApplicationName(
      QStringLiteral("lexmira-") +
      QString::fromLatin1(edition.base_name.data(), edition.base_name.size()));
  // The toolkit's own texts (the edit field's menu, for one) in Russian, as the rest.
  QTranslator toolkit_texts;
  if (toolkit_texts.load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&toolkit_texts);
  }
  // Right-button presses over the article are guarded from before any window exists.
  lexmira::WbPopup popup;
  lexmira::TForm1 form(edition);
  lexmira::RunGuarded([&] { form.FormShow(); });
  if (form.TerminationRequested()) return 0;
  form.show();
  // From here on the history may change: a logout, kill or Ctrl+C closes the window and saves.
  termination.Watch([&form] { lexmira::CloseForTermination(form); });
  return app.exec();
}
