// The scripts the article view runs in its pages, in the application's own world, where the
// page's own script cannot reach them.
#pragma once

#include <QString>
#include <QStringView>

namespace lexmira {

// The text as a double-quoted JavaScript string literal.
QString JsStringLiteral(QStringView text);

// Injected into every document as it is created: remembers the link of the user's last click,
// for lexmiraTakeLink(url), which answers (once) whether the user just clicked a link to url;
// and takes the page's policy element out of the document once it is parsed.
QString GuardScript();

// Whether a client rectangle of the selection holds the point (%1, %2), in the page's
// coordinates.
extern const char kSelectionHoldsPoint[];

}  // namespace lexmira
