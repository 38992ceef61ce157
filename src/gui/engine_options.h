// The web engine's own options that the viewer fixes for itself.
#pragma once

namespace lexmira {

// V8 without its optimising compilers: an article's script is a few lines, and with a document
// of its own for every page the code V8 keeps for each page left the renderer 60 MB larger after
// a few hundred lookups; in lite mode it stays within a few MB. Flags the user gave the engine
// are kept, and a JavaScript flag of the user's wins. Must run before the application object
// exists.
void SetEngineOptions();

}  // namespace lexmira
