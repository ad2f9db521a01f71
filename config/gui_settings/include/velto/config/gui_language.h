#pragma once

// The interface language: English is the source language; French, Arabic,
// German and Spanish are loaded from the compiled catalogues in the resources
// (":/i18n/velto_<catalogue>_<code>.qm", catalogues "gui" and "render"). A switch
// installs the new catalogues before removing the old ones, sets the layout
// direction of the language (right-to-left for Arabic) and leaves the process
// locale alone; the toolkit then sends every widget a language-change event.
// Widget-free: the widget layer's velto::app::LiveUiText re-applies captions on that event.

#include <QString>

#include <array>
#include <memory>

class QTranslator;

namespace velto::config {

struct GuiLanguageRow {
  const char* code;        // two lower-case letters
  const char* nativeName;  // UTF-8
};

// The offered languages in menu order.
inline constexpr std::array<GuiLanguageRow, 5> GuiLanguages{{
    {"en", "English"},
    {"fr", "Fran\u00e7ais"},
    {"ar", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"},
    {"de", "Deutsch"},
    {"es", "Espa\u00f1ol"},
}};

// The process-wide holder of the active interface language. GUI thread only.
class GuiLanguage {
public:
  static GuiLanguage& instance();

  QString code() const;
  // Makes the code the active language without saving it. False (and nothing
  // changed) for a code not in GuiLanguages or catalogues that do not load.
  bool activate(const QString& code);
  // Activates the stored language, English when it is missing or refused.
  // Saves nothing.
  void restore();
  // Activates the code and, on success, saves it in the preference group
  // "interface". A failed save is only logged: the result is the activation's.
  bool select(const QString& code);

  ~GuiLanguage();
  GuiLanguage(const GuiLanguage&) = delete;
  GuiLanguage& operator=(const GuiLanguage&) = delete;

private:
  GuiLanguage();

  QString code_;
  std::unique_ptr<QTranslator> guiTranslator_;
  std::unique_ptr<QTranslator> renderTranslator_;
};

}  // namespace velto::config
