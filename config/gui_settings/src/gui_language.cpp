/*
 * Switches the interface between English, which needs no translator, and languages that each need
 * a "gui" and a "render" catalogue. Activation loads and installs the complete new pair before it
 * touches the old one, so a failure at any step leaves the current language working. Restoring and
 * selecting both go through activation; they differ in that one reads the stored preference and
 * the other writes it.
 */
#include <velto/config/gui_language.h>

#include <velto/config/gui_preferences.h>

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>

namespace velto::config {

namespace {

const QString preference_group = QStringLiteral("interface");
const QString preference_key = QStringLiteral("language");

bool offered(const QString& code) {
  for (const GuiLanguageRow& row : GuiLanguages) {
    if (code == QLatin1String(row.code)) {
      return true;
    }
  }
  return false;
}

// The direction comes from the locale's script: "ar" gives right-to-left, "de" left-to-right. It
// is set for the whole application.
void applyLayoutDirection(const QString& code) {
  QGuiApplication::setLayoutDirection(QLocale(code).textDirection());
}

std::unique_ptr<QTranslator> loadCatalogue(const char* catalogue, const QString& code) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral(":/i18n/velto_%1_%2.qm").arg(QLatin1String(catalogue), code))) {
    return nullptr;
  }
  return translator;
}

// The toolkit reports an empty catalogue (one whose texts do not exist yet) as
// not installed although it holds nothing to translate; such a catalogue is
// kept without installing it.
bool install(const std::unique_ptr<QTranslator>& translator) {
  return translator->isEmpty() || QCoreApplication::installTranslator(translator.get());
}

void uninstall(const std::unique_ptr<QTranslator>& translator) {
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
  }
}

}  // namespace

GuiLanguage& GuiLanguage::instance() {
  static GuiLanguage language;
  return language;
}

// Starts as English with both translators null, which matches an application that has none
// installed.
GuiLanguage::GuiLanguage() : code_(QStringLiteral("en")) {}

// Defined here because the header only forward-declares QTranslator, and deleting one needs the
// complete type.
GuiLanguage::~GuiLanguage() {
  renderTranslator_.reset();
  guiTranslator_.reset();
}

QString GuiLanguage::code() const {
  return code_;
}

bool GuiLanguage::activate(const QString& code) {
  if (code.size() != 2 || !offered(code)) {
    return false;
  }
  // Already active: the translators stay as they are and only the direction is applied again.
  // Activating "en" at startup ends here.
  if (!code_.isEmpty() && code_ == code) {
    applyLayoutDirection(code);
    return true;
  }
  if (code == QLatin1String("en")) {
    uninstall(guiTranslator_);
    uninstall(renderTranslator_);
    guiTranslator_.reset();
    renderTranslator_.reset();
    code_ = code;
    applyLayoutDirection(code);
    return true;
  }
  std::unique_ptr<QTranslator> gui = loadCatalogue("gui", code);
  // The second catalogue is tried only when the first has loaded. Nothing is installed yet, so
  // returning below just frees what was loaded.
  std::unique_ptr<QTranslator> render = gui ? loadCatalogue("render", code) : nullptr;
  if (!gui || !render) {
    return false;
  }
  // The new pair goes in before the old pair comes out, so the interface never
  // passes through an untranslated state between two translated languages.
  if (!install(gui)) {
    return false;
  }
  if (!install(render)) {
    // Takes the first half of the new pair out again. The old pair is still installed and code_ is
    // unchanged, so the former language stays in force.
    uninstall(gui);
    return false;
  }
  // The old translators are removed while the members still own them; the assignments below then
  // delete them.
  uninstall(guiTranslator_);
  uninstall(renderTranslator_);
  guiTranslator_ = std::move(gui);
  renderTranslator_ = std::move(render);
  code_ = code;
  applyLayoutDirection(code);
  return true;
}

void GuiLanguage::restore() {
  const QJsonValue stored = GuiPreferences::value(preference_group, preference_key);
  // A missing key or a value that is not a string counts as English. A string such as "xx" is
  // refused by activate and reaches the fallback below.
  const QString code = stored.isString() ? stored.toString() : QStringLiteral("en");
  if (!activate(code)) {
    activate(QStringLiteral("en"));
  }
}

bool GuiLanguage::select(const QString& code) {
  if (!activate(code)) {
    return false;
  }
  if (!GuiPreferences::update(preference_group, {{preference_key, code}})) {
    qWarning() << "Could not save interface language";
  }
  return true;
}

}  // namespace velto::config
