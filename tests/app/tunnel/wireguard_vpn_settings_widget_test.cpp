/*
 * Drives the WireGuard settings page as a user would, through its named child widgets, and checks
 * both what it shows and what ends up stored. The fixture puts a fresh in-memory store behind the
 * GUI before a test builds its page. Tests then write to that same store past the page, which is
 * how they play a second window, a changed connection or damaged data. Modal boxes block the click
 * that opens them, so a timer started beforehand answers them and collects their texts. The
 * telemetry and language tests instead work on process-wide singletons, and put them back at their
 * end.
 */
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/tunnel/wireguard_vpn_settings_widget.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_language.h>
#include <velto/config/memory_backend.h>
#include <velto/map_server/settings_repository.h>
#include <velto/tunnel/wireguard_profile_list.h>
#include <velto/tunnel/wireguard_runtime_status.h>

#include "map_settings_test_support.h"
#include "qt_printers.h"
#include "settings_test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace velto::app {
namespace {

using network::WireGuardRuntimeStatus;
using Page = WireGuardVpnSettingsWidget;

// Tests search the editor text for this literal to tell a masked key from a revealed one, so it
// must occur in the profile text exactly as written here.
constexpr const char* kVpnKey = "wH3l4+zjfMYbv1NHOwcrQ6SpMa/YvfQK5ZdpjIsvq1E=";
const QString kVpnText = QStringLiteral(
                             "[Interface]\n"
                             "PrivateKey = %1\n"
                             "Address = 10.7.0.2/32\n"
                             "[Peer]\n"
                             "PublicKey = p4QM1vHdVY6tJnQDOo/1uQYcV1zHXaMT9/rtsYkoKDc=\n"
                             "Endpoint = 127.0.0.1:51820\n"
                             "AllowedIPs = 192.0.2.0/24\n")
                             .arg(QLatin1String(kVpnKey));

// Answers every modal box that opens while `action` runs, and gives their texts.
QStringList answeringBoxes(const std::function<void()>& action, QMessageBox::StandardButton answer) {
  QStringList texts;
  QTimer timer;
  timer.setInterval(5);
  // The slot runs inside the nested event loop of the open box, while `action` is still blocked in
  // the call that opened it. Several boxes in a row are answered one per tick and recorded in the
  // order they appear.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texts << box->windowTitle() + ": " + box->text();
      // A box need not offer the requested button, for instance a plain notice when the caller
      // asks for Yes. Rejecting it still closes it; otherwise `action` would never return.
      if (QAbstractButton* button = box->button(answer)) {
        button->click();
      } else {
        box->reject();
      }
    }
  });
  // Must start before `action`, which does not come back until its boxes are closed. If no box
  // opens, the returned list is empty.
  timer.start();
  action();
  return texts;
}

// Gives each test its own store, since GoogleTest builds a new fixture object per test. Nothing
// saved by one test can be listed by the next.
class WireGuardVpnPageTest : public ::testing::Test {
protected:
  // Runs before the test body, so a Page built there already finds the store.
  void SetUp() override { setGuiConfigStore(&store); }
  // The registered pointer refers to a member of this fixture and has to be dropped before that
  // member is destroyed.
  void TearDown() override { setGuiConfigStore(nullptr); }

  // Reads and writes the store directly, without the page knowing. Tests use it to verify what a
  // save really wrote and to make changes as another window would.
  velto::config::WireGuardProfiles profiles() {
    return velto::config::WireGuardProfiles::open(store).value();
  }
  // Imports a profile with an empty description and returns its id as text, the form in which the
  // page reports its selection.
  QString storeProfile(const std::string& name, const QString& text = kVpnText) {
    return QString::fromStdString(profiles().importText({name, "", text.toStdString()}).value().id.text());
  }
  // Looks a widget up by object name and type, at any depth below the page. A right name on a
  // different widget type counts as not found, and the failure message carries the name.
  template <typename T>
  T* child(Page& page, const char* name) {
    T* found = page.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // The map cascade the page reads its map upstreams from, never the user's own.
  map_server::test::MapSettingsScratch mapSettings;
  // Declared before `store`, which is opened on it: members are built in this order and destroyed
  // in reverse, so the storage outlives its user.
  velto::config::MemoryStorage storage;
  velto::config::OwnerStore store =
      velto::config::OwnerStore::openInMemory(storage, velto::config::OpenOptions{}).value();
};

TEST_F(WireGuardVpnPageTest, DurationsSizesAndRatesReadAsTheUserExpects) {
  Page page;
  // A fixed locale keeps the decimal sign from depending on the machine that runs the test.
  page.setLocale(QLocale::c());
  // A duration shows its two largest units and drops the rest: 90061 s is 1 day, 1 hour, 1 minute
  // and 1 second, and reads "1 d 1 h". The pairs 59/60, 3599/3600 and 86399/86400 sit on either
  // side of each change of unit.
  const std::vector<std::pair<qint64, QString>> durations = {
      {59, "59 s"},           {60, "1 min 0 s"},  {3599, "59 min 59 s"}, {3600, "1 h 0 min"},
      {86399, "23 h 59 min"}, {86400, "1 d 0 h"}, {90061, "1 d 1 h"}};
  for (const auto& [seconds, text] : durations) {
    EXPECT_EQ(page.durationText(seconds), text) << seconds;
  }
  // From KiB up, three significant digits are shown, and rounding can carry into the next unit.
  // 1048064 bytes are 1023.5 KiB, which would round to 1024 KiB, so "1.00 MiB" is expected. The
  // last entry is the largest 64-bit value, just under 2^64 bytes, or 16 EiB.
  const std::vector<std::pair<quint64, QString>> sizes = {{0, "0 B"},
                                                          {1023, "1023 B"},
                                                          {1024, "1.00 KiB"},
                                                          {1536, "1.50 KiB"},
                                                          {10240, "10.0 KiB"},
                                                          {102400, "100 KiB"},
                                                          {1048064, "1.00 MiB"},
                                                          {1048575, "1.00 MiB"},
                                                          {1234567890123, "1.12 TiB"},
                                                          {~0ULL, "16.0 EiB"}};
  for (const auto& [bytes, text] : sizes) {
    EXPECT_EQ(Page::dataSizeText(bytes, QLocale::c()), text) << bytes;
  }
  EXPECT_EQ(Page::dataSizeText(1536, QLocale(QLocale::German)), "1,50 KiB");
  // A negative rate reads as zero, and a fractional one is accepted: 1536.4 / 1024 is about
  // 1.5004, shown as 1.50.
  const std::vector<std::pair<double, QString>> rates = {{-5, "0 B/s"}, {0, "0 B/s"}, {1536.4, "1.50 KiB/s"}};
  for (const auto& [rate, text] : rates) {
    EXPECT_EQ(page.rateText(rate), text) << rate;
  }
}

// The format the highlighter gave to the character at `column` of line `line`.
QTextCharFormat formatAt(QPlainTextEdit* editor, int line, int column) {
  const QTextBlock block = editor->document()->findBlockByNumber(line);
  // Highlighter formats live in the block's layout and not in the document's own character
  // formats, so they have to be looked up here. Ranges are half-open: start 13 with length 5
  // covers columns 13 to 17.
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (column >= range.start && column < range.start + range.length) {
      return range.format;
    }
  }
  // An uncoloured character yields a default format, whose foreground reads as black. None of the
  // expected colours is black, so a missing highlight fails the comparison.
  return {};
}

// Checks single characters at chosen columns, mostly where one kind of token ends and the next
// begins. The line numbers used below are indexes into `lines`, so inserting a line shifts every
// later check.
TEST_F(WireGuardVpnPageTest, TheEditorColoursSectionsKeysValuesCommentsAndErrorsInBothPalettes) {
  Page page;
  auto* editor = child<QPlainTextEdit>(page, "wireguardVpnEditor");
  const QStringList lines = {
      "[ Interface ]",                   // 0 known section
      "ListenPort = 51820",              // 1 known key in [Interface]
      "[Peer]",                          // 2
      "ListenPort = 51820",              // 3 unknown key in [Peer]
      "Endpoint = host:51820 # office",  // 4 value, then comment
      "AllowedIPs = 10.0.0.0/8#x",       // 5 #x stays value
      "PublicKey =   ; note",            // 6 empty value: "=" is an error
      "= value",                         // 7 error from the first character
      "[interface]",                     // 8 unrecognised, state 0
      "Address = 10.0.0.2/32",           // 9 unknown key after it
      "[Peer",                           // 10 broken header
  };
  editor->setPlainText(lines.join('\n'));
  struct Colours {
    QPalette palette;
    const char* section;
    const char* known;
    const char* unknown;
    const char* value;
    const char* comment;
    const char* error;
  };
  // The two palettes differ in the Base colour alone, so the choice between the light and dark
  // colour sets has to follow the editor's background.
  QPalette dark = editor->palette();
  dark.setColor(QPalette::Base, QColor("#202020"));
  QPalette light = editor->palette();
  light.setColor(QPalette::Base, QColor("#ffffff"));
  for (const Colours& c : {Colours{light, "#7035a7", "#0755a5", "#865619", "#176c4b", "#687587", "#ad2828"},
                           Colours{dark, "#c5adff", "#86bcff", "#edcb8d", "#8dd6b2", "#9daabb", "#ff9999"}}) {
    SCOPED_TRACE(c.section);
    // The text is not set again, so the palette change by itself must recolour the lines, and do
    // so before this call returns, as no events are processed in between.
    editor->setPalette(c.palette);
    auto colourAt = [&](int line, int column) {
      return formatAt(editor, line, column).foreground().color().name();
    };
    EXPECT_EQ(colourAt(0, 0), c.section);
    EXPECT_EQ(formatAt(editor, 0, 0).fontWeight(), 700);
    EXPECT_EQ(colourAt(1, 0), c.known);
    // "ListenPort = " takes columns 0 to 12, so the value 51820 starts at 13 and column 14 lies
    // inside it.
    EXPECT_EQ(colourAt(1, 14), c.value);
    EXPECT_EQ(colourAt(3, 0), c.unknown);
    EXPECT_EQ(colourAt(4, 16), c.value);
    // In "Endpoint = host:51820 # office" the port takes columns 16 to 20, the space is 21 and "#"
    // is 22. The space must not be coloured as part of the value.
    EXPECT_NE(colourAt(4, 21), c.value) << "the value ends at 51820";
    EXPECT_EQ(colourAt(4, 22), c.comment);
    EXPECT_TRUE(formatAt(editor, 4, 22).fontItalic());
    EXPECT_EQ(colourAt(5, 24), c.value);
    // Only blanks and a comment follow the "=" in column 10, so the error mark goes on the sign
    // itself, while the comment from column 14 keeps its own colour.
    EXPECT_EQ(colourAt(6, 10), c.error);
    EXPECT_EQ(formatAt(editor, 6, 10).underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(colourAt(6, 14), c.comment);
    EXPECT_EQ(colourAt(7, 0), c.error);
    EXPECT_EQ(colourAt(7, 3), c.error);
    EXPECT_EQ(colourAt(8, 0), c.unknown);
    // Address belongs to [Interface], but the lower-case header before it was not recognised, so
    // no known section is in force and the key counts as unknown.
    EXPECT_EQ(colourAt(9, 0), c.unknown);
    EXPECT_EQ(colourAt(10, 0), c.error);
  }
}

TEST_F(WireGuardVpnPageTest, AMaskedKeyIsKeptAndOnlyRealEditsCountAsChanges) {
  const QString id = storeProfile("Office");
  Page page;
  // Nothing is clicked first: a new page selects the stored profile on its own.
  ASSERT_EQ(page.selectedProfileId(), id);
  auto* editor = child<QPlainTextEdit>(page, "wireguardVpnEditor");
  EXPECT_FALSE(editor->toPlainText().contains(QLatin1String(kVpnKey)));
  EXPECT_TRUE(editor->toPlainText().contains(Page::privateKeyMask()));
  // The editor holds the mask, yet the configuration handed out has the real key put back. A save
  // relies on this, or the mask would overwrite the key.
  EXPECT_EQ(page.currentConfiguration(), kVpnText);
  EXPECT_FALSE(page.hasChanges());
  EXPECT_FALSE(child<QPushButton>(page, "wireguardVpnSave")->isEnabled());

  // Showing the key and hiding it again changes nothing.
  child<QPushButton>(page, "wireguardVpnShowPrivateKey")->click();
  EXPECT_TRUE(editor->toPlainText().contains(QLatin1String(kVpnKey)));
  child<QPushButton>(page, "wireguardVpnShowPrivateKey")->click();
  EXPECT_FALSE(page.hasChanges());

  // Taken before the save, to be compared with the stored revision afterwards.
  const std::string revision =
      profiles().read(velto::config::ObjectId::parse(id.toStdString()).value())->revision;
  QTest::keyClicks(child<QPlainTextEdit>(page, "wireguardVpnDescription"), "Head office");
  EXPECT_TRUE(page.hasChanges());
  ASSERT_TRUE(child<QPushButton>(page, "wireguardVpnSave")->isEnabled());
  child<QPushButton>(page, "wireguardVpnSave")->click();
  const auto stored = profiles().read(velto::config::ObjectId::parse(id.toStdString()).value()).value();
  EXPECT_EQ(QString::fromStdString(stored.configuration), kVpnText) << "the hidden key is saved unchanged";
  EXPECT_EQ(stored.description, "Head office");
  // A save must produce a new revision, because that is how another window holding the old one
  // notices the conflict.
  EXPECT_NE(stored.revision, revision);
  EXPECT_FALSE(page.hasChanges());
}

// A peer's preshared key is a secret like the private key: masked in the editor, revealed only
// with the private key, and saved unchanged.
TEST_F(WireGuardVpnPageTest, ThePresharedKeyIsMaskedLikeThePrivateKey) {
  const QString preshared = QStringLiteral("A0bq0nXx2X3m8VJc1wKx5dq1d8mFkq3b2YhF1sX1Rk8=");
  // The copy is needed since replace() edits in place. The new line lands just before Endpoint,
  // and so within the [Peer] section.
  const QString text = QString(kVpnText).replace(
      QStringLiteral("Endpoint"), QStringLiteral("PresharedKey = %1\nEndpoint").arg(preshared));
  const QString id = storeProfile("Office", text);
  Page page;
  ASSERT_EQ(page.selectedProfileId(), id);
  auto* editor = child<QPlainTextEdit>(page, "wireguardVpnEditor");
  EXPECT_FALSE(editor->toPlainText().contains(preshared));
  EXPECT_FALSE(editor->toPlainText().contains(QLatin1String(kVpnKey)));
  // One mask for each secret, the private key and the preshared key. The public key stays
  // readable.
  EXPECT_EQ(editor->toPlainText().count(Page::privateKeyMask()), 2);
  EXPECT_EQ(page.currentConfiguration(), text);
  EXPECT_FALSE(page.hasChanges());

  // One button reveals and hides both secrets; there is no separate control for the preshared key.
  QTest::mouseClick(child<QPushButton>(page, "wireguardVpnShowPrivateKey"), Qt::LeftButton);
  EXPECT_TRUE(editor->toPlainText().contains(preshared));
  QTest::mouseClick(child<QPushButton>(page, "wireguardVpnShowPrivateKey"), Qt::LeftButton);
  EXPECT_FALSE(editor->toPlainText().contains(preshared));

  QTest::keyClicks(child<QPlainTextEdit>(page, "wireguardVpnDescription"), "Head office");
  QTest::mouseClick(child<QPushButton>(page, "wireguardVpnSave"), Qt::LeftButton);
  const auto stored = profiles().read(velto::config::ObjectId::parse(id.toStdString()).value()).value();
  EXPECT_EQ(QString::fromStdString(stored.configuration), text) << "both hidden keys are saved unchanged";
}

// The stored version wins over a stale page: the save is refused, the user is told, and the page
// reloads.
TEST_F(WireGuardVpnPageTest, SaveAfterAnotherWindowSavedShowsTheStoredVersion) {
  const QString id = storeProfile("Office");
  Page page;
  // Typed before the outside update, so the page holds unsaved edits based on the old revision.
  // The other order would not show the conflict.
  QTest::keyClicks(child<QPlainTextEdit>(page, "wireguardVpnDescription"), "mine");
  const auto objectId = velto::config::ObjectId::parse(id.toStdString()).value();
  const auto before = profiles().read(objectId).value();
  // Passing the revision just read makes this update valid, and it leaves the page's revision out
  // of date.
  ASSERT_TRUE(
      profiles().update(objectId, before.revision, {"Office", "theirs", kVpnText.toStdString()}).ok());
  const QStringList boxes =
      answeringBoxes([&] { child<QPushButton>(page, "wireguardVpnSave")->click(); }, QMessageBox::Ok);
  EXPECT_EQ(boxes,
            QStringList{"Profile changed elsewhere: This profile was changed by another VELTO window. Your "
                        "edits were not saved; the stored version is shown."});
  // The typed "mine" is discarded in favour of the stored text, and the page counts as unchanged,
  // so a second save cannot overwrite the other window's work.
  EXPECT_EQ(child<QPlainTextEdit>(page, "wireguardVpnDescription")->toPlainText(), "theirs");
  EXPECT_FALSE(page.hasChanges());
}

TEST_F(WireGuardVpnPageTest, EditsOfAProfileDeletedElsewhereBecomeADraftSavedAsANewProfile) {
  const QString office = storeProfile("Office");
  // A second profile with another address gives the page something else to fall back on once
  // Office is gone. The test must show that the edits do not land there.
  const QString home = storeProfile("Home", QString(kVpnText).replace("10.7.0.2", "10.7.0.3"));
  Page page;
  page.showProfileStatus(office);
  ASSERT_EQ(page.selectedProfileId(), office);
  auto* name = child<QLineEdit>(page, "wireguardVpnName");
  name->setText("Office 2");
  const auto officeId = velto::config::ObjectId::parse(office.toStdString()).value();
  // Erasing needs the current revision and a callback that answers with a number; the zero
  // returned here lets the deletion through.
  ASSERT_TRUE(profiles()
                  .erase(officeId, profiles().read(officeId)->revision,
                         [](const velto::config::OwnerSession&, const velto::config::ObjectId&) {
                           return velto::config::Result<std::uint64_t>(std::uint64_t{0});
                         })
                  .ok());
  page.refreshFromStorage();
  // Looked up by the current selection and not by `office`, whose stored profile no longer exists.
  const Page::Profile* selected = page.findProfile(page.selectedProfileId());
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->draft);
  EXPECT_EQ(name->text(), "Office 2");
  EXPECT_EQ(selected->configuration, kVpnText) << "the draft holds the real key";
  child<QPushButton>(page, "wireguardVpnSave")->click();
  QStringList names;
  // Read from the store and not from the page, so the names prove that the draft was saved as a
  // profile of its own beside Home.
  for (const auto& entry : network::listWireGuardProfiles()) {
    names << entry.name;
  }
  EXPECT_EQ(names, QStringList({"Home", "Office 2"}));
  const auto homeStored = profiles().read(velto::config::ObjectId::parse(home.toStdString()).value()).value();
  EXPECT_EQ(homeStored.name, "Home") << "the edits never reach another profile";
  EXPECT_TRUE(QString::fromStdString(homeStored.configuration).contains("10.7.0.3"));
}

TEST_F(WireGuardVpnPageTest, DeletionIsRefusedWhileAConnectionRecordNamesTheProfile) {
  const QString id = storeProfile("Office");
  ProjectServerProfile record;
  record.repositoryId = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70";
  record.name = "Office DB";
  record.endpoint = "http://db.example:8080/zofta/v1";
  record.wireGuardProfileId = id;
  // Saved before the page is built, so the first listing of users already includes this record.
  ASSERT_TRUE(saveProjectServerProfiles(QList<ProjectServerProfile>{record}));
  Page page;
  // Yes is offered as the answer, but only the refusal appears: a profile known to be in use is
  // turned down without asking for confirmation.
  QStringList boxes =
      answeringBoxes([&] { child<QPushButton>(page, "wireguardVpnDelete")->click(); }, QMessageBox::Yes);
  EXPECT_EQ(boxes, QStringList{"Profile in use: This profile is used by configured connections. Change those "
                               "connections before deleting it."});
  EXPECT_EQ(network::listWireGuardProfiles().size(), 1);
  auto* usedBy = child<QTreeWidget>(page, "wireguardVpnUsedBy");
  ASSERT_EQ(usedBy->topLevelItemCount(), 1);
  EXPECT_EQ(usedBy->topLevelItem(0)->text(0), "Office DB");
  EXPECT_EQ(usedBy->topLevelItem(0)->text(1), "ZOFTA");
  EXPECT_EQ(usedBy->topLevelItem(0)->text(2), "http://db.example:8080/zofta/v1");

  // Unused, it goes after the question.
  ASSERT_TRUE(saveProjectServerProfiles(QList<ProjectServerProfile>{}));
  // The page was not refreshed after the records were emptied, so the click has to read them anew.
  // Relying on the list shown earlier would refuse again.
  boxes = answeringBoxes([&] { child<QPushButton>(page, "wireguardVpnDelete")->click(); }, QMessageBox::Yes);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("Delete WireGuard profile?: Delete 'Office'?"));
  EXPECT_TRUE(network::listWireGuardProfiles().isEmpty());
}

TEST_F(WireGuardVpnPageTest, MapUpstreamsNamingTheProfileAreListedAndKeepItFromDeletion) {
  const QString office = storeProfile("Office");
  const QString home = storeProfile("Home", QString(kVpnText).replace("10.7.0.2", "10.7.0.3"));
  map_server::MapCascadeConfig cascade;
  // Two upstreams name Office and the one between them names no profile, so the list must filter
  // by profile and still keep the configured order.
  for (const auto& [name, url, profile] : {std::tuple{"north", "https://north.example:8443", office},
                                           std::tuple{"direct", "http://127.0.0.1:8101", QString()},
                                           std::tuple{"south", "http://10.0.0.7:8080", office}}) {
    map_server::MapCascadeUpstream upstream;
    upstream.name = QString::fromLatin1(name);
    upstream.url = QUrl(QString::fromLatin1(url));
    upstream.wireGuardProfileId = profile;
    cascade.upstreams.append(upstream);
  }
  QString revision;
  // The first save passes an empty revision, as nothing is stored yet, and receives the new one.
  // The second save further down has to present it.
  ASSERT_TRUE(mapSettings.open()->saveCascade(cascade, QString(), &revision, nullptr));
  Page page;
  page.showProfileStatus(office);
  auto* usedBy = child<QTreeWidget>(page, "wireguardVpnUsedBy");
  ASSERT_EQ(usedBy->topLevelItemCount(), 2);
  // The last text is the row's hidden user data, "map-upstream:" followed by the upstream's name.
  const QStringList expected[] = {
      {"north", "MAP upstream", "https://north.example:8443", "map-upstream:north"},
      {"south", "MAP upstream", "http://10.0.0.7:8080", "map-upstream:south"}};
  for (int row = 0; row < 2; ++row) {
    const QTreeWidgetItem* item = usedBy->topLevelItem(row);
    EXPECT_EQ(
        (QStringList{item->text(0), item->text(1), item->text(2), item->data(0, Qt::UserRole).toString()}),
        expected[row]);
  }
  QStringList boxes =
      answeringBoxes([&] { child<QPushButton>(page, "wireguardVpnDelete")->click(); }, QMessageBox::Yes);
  EXPECT_EQ(boxes, QStringList{"Profile in use: This profile is used by configured connections. Change those "
                               "connections before deleting it."});
  EXPECT_EQ(network::listWireGuardProfiles().size(), 2);

  // An upstream that starts naming the profile while the user confirms is counted by the deletion.
  page.showProfileStatus(home);
  EXPECT_EQ(usedBy->topLevelItemCount(), 0);
  // Changes only the local copy of the "direct" upstream. The store still shows Home as unused, so
  // the deletion starts with its question.
  cascade.upstreams[1].wireGuardProfileId = home;
  bool confirmed = false;
  QTimer answer;
  answer.setInterval(5);
  // The shared helper cannot be used here, because the cascade has to be saved after the question
  // opens and before it is answered.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    // section() keeps what precedes the first "?" of the box text, so the wording after the
    // question is left out of the comparison. The title keeps its own "?".
    boxes << box->windowTitle() + ": " + box->text().section('?', 0, 0);
    if (!confirmed) {
      // Set before the save, whose assertion leaves only this lambda on failure. The next tick
      // then takes the other branch and closes the box, so the test does not hang.
      confirmed = true;
      ASSERT_TRUE(mapSettings.open()->saveCascade(cascade, revision, &revision, nullptr));
      box->button(QMessageBox::Yes)->click();
    } else {
      box->accept();
    }
  });
  answer.start();
  // Drops the refusal text collected above. Doing this after start() is fine, as the timer fires
  // only once an event loop runs inside the click.
  boxes.clear();
  child<QPushButton>(page, "wireguardVpnDelete")->click();
  EXPECT_EQ(boxes, QStringList({"Delete WireGuard profile?: Delete 'Home'",
                                "Profile in use: A configured connection now uses this profile."}));
  EXPECT_EQ(network::listWireGuardProfiles().size(), 2);
}

TEST_F(WireGuardVpnPageTest, AnUnreadableMapCascadeIsLoggedAndKeepsEveryProfile) {
  storeProfile("Office");
  // Well-formed JSON that holds a version and nothing else, so reading it as a cascade fails. It
  // must be in place before the page reads its upstreams.
  mapSettings.plant("cascade", "{\"version\":1}");
  // The warning is raised while the page is being built, so the capture has to exist first.
  test::LogCapture log;
  Page page;
  EXPECT_TRUE(log.contains(QtWarningMsg, "MAP upstream connections cannot be read: "))
      << log.all().toStdString();
  EXPECT_EQ(child<QTreeWidget>(page, "wireguardVpnUsedBy")->topLevelItemCount(), 0);
  const QStringList boxes =
      answeringBoxes([&] { child<QPushButton>(page, "wireguardVpnDelete")->click(); }, QMessageBox::Yes);
  // With no known user the question is asked first, and the refusal follows on confirmation. An
  // unreadable cascade may still name the profile, so it has to block the deletion and not count
  // as empty.
  ASSERT_EQ(boxes.size(), 2) << boxes.join(" | ").toStdString();
  EXPECT_TRUE(boxes[1].startsWith("Profile not deleted: ")) << boxes[1].toStdString();
  // Something must follow the prefix, so the user also gets a reason. Its wording is left open.
  EXPECT_GT(boxes[1].size(), QString("Profile not deleted: ").size());
  EXPECT_EQ(network::listWireGuardProfiles().size(), 1);
}

TEST_F(WireGuardVpnPageTest, RemoveDamagedKeepsANewerVersionAndSaysSo) {
  storeProfile("Office");
  // A profile record of a later version, and a damaged entry.
  ASSERT_TRUE(store.collection("wireguard")
                  ->create("{\"type\":\"wireguard-profile\",\"profile_version\":2,\"name\":\"n\","
                           "\"description\":\"\",\"configuration\":\"c\"}")
                  .ok());
  // Written below the store's own interface, since the text is not valid JSON. The generated id
  // gives the entry a proper record name.
  ASSERT_TRUE(storage
                  .writeRawEntry("wireguard", velto::config::ObjectId::generate().value().text() + ".json",
                                 "{ damaged")
                  .ok());
  Page page;
  auto* notice = child<QLabel>(page, "wireguardVpnDamagedNotice");
  // Both entries count as unreadable, the newer record as well as the damaged one; the valid
  // Office profile is not counted.
  EXPECT_EQ(notice->text(), "2 stored WireGuard profile(s) cannot be read and are not listed.");
  EXPECT_FALSE(notice->isHidden());
  const QStringList boxes = answeringBoxes(
      [&] { child<QPushButton>(page, "wireguardVpnRemoveDamaged")->click(); }, QMessageBox::Yes);
  ASSERT_EQ(boxes.size(), 2) << boxes.join(" | ").toStdString();
  // Of the two unreadable entries only the damaged one goes. The newer record is intact data that
  // this version cannot interpret, so it is kept and reported.
  EXPECT_EQ(boxes[1],
            "Profiles not removed: 1 damaged profile(s) were kept: they are used by connections, written "
            "by a newer VELTO version, or not removable.");
  EXPECT_EQ(notice->text(), "1 stored WireGuard profile(s) cannot be read and are not listed.");
}

TEST_F(WireGuardVpnPageTest, StatusAndTelemetryFollowTheTunnelsOwners) {
  const QString id = storeProfile("Office");
  Page page;
  page.setLocale(QLocale::c());
  qint64 now = 1'800'000'000'000;
  // Replacing the page's clock makes the ages exact: a handshake stamped now - 181000 ms always
  // reads "3 min 1 s ago".
  page.wallClockMs = [&] { return now; };
  QObject owner;
  WireGuardRuntimeStatus::TunnelTelemetry sample;
  bool samples = true;
  WireGuardRuntimeStatus* status = WireGuardRuntimeStatus::instance();
  // The owner's address ties the later running() and stopped() calls to this entry, and the last
  // argument is the text shown as the active consumer.
  status->starting(id, &owner, "http://db.example:8080");
  // The callback is asked again on refresh and captures by reference, so changing `sample` or
  // `samples` is enough to alter what the page sees next.
  status->running(&owner, [&](WireGuardRuntimeStatus::TunnelTelemetry& out) {
    out = sample;
    return samples;
  });
  auto text = [&](const char* name) { return child<QLabel>(page, name)->text(); };
  struct TelemetryCase {
    const char* name;
    qint64 uptimeS;
    qint64 handshakeAgeS;  // -1: none yet
    quint64 keepalive;
    quint64 failedDials;
    QString handshake;
    QString notice;
  };
  const QString firewall =
      "No WireGuard handshake has completed. Check the peer endpoint and both public keys, and "
      "that outgoing UDP to the peer is not blocked by a firewall.";
  // The first two cases differ only in uptime: at 10 s the page still waits, at 15 s it blames the
  // connection. The next two share a 181 s old handshake, just past 3 minutes, and differ only in
  // keepalive, which turns a warning into a harmless explanation. The last has a fresh handshake,
  // so the failed dials alone bring up its notice.
  const std::vector<TelemetryCase> cases = {
      {"10 s without handshake", 10, -1, 0, 0, "None yet", "Waiting for the first WireGuard handshake\u2026"},
      {"15 s without handshake", 15, -1, 0, 0, "None yet", firewall},
      {"181 s with keepalive", 400, 181, 25, 0, "3 min 1 s ago",
       "The last handshake is older than 3 minutes although keepalive is enabled. WireGuard renews sessions "
       "every 2 "
       "minutes, so the peer has probably become unreachable."},
      {"181 s without keepalive", 400, 181, 0, 0, "3 min 1 s ago",
       "No recent handshake: keepalive is off, so WireGuard only renews the session while traffic flows. "
       "This is "
       "normal for an idle tunnel."},
      {"failed dials", 400, 5, 25, 3, "5 s ago",
       "Connections through the tunnel failed: 3. The peer did not route them to the service, or the service "
       "refused them. Check AllowedIPs and the service address."},
  };
  for (const TelemetryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's values, and leaves the sent bytes at zero for the traffic text
    // below.
    sample = {};
    sample.startedUnixMs = now - c.uptimeS * 1000;
    // Zero stands for no handshake so far, not for a point in time.
    sample.lastHandshakeUnixMs = c.handshakeAgeS < 0 ? 0 : now - c.handshakeAgeS * 1000;
    sample.persistentKeepalive = c.keepalive;
    sample.failedProxyDials = c.failedDials;
    sample.rxBytes = 1536;
    sample.endpoint = "198.51.100.7:51820";
    page.refreshStatus();
    EXPECT_EQ(text("wireguardVpnTunnelState"), "Running");
    EXPECT_EQ(text("wireguardVpnActiveConsumers"), "http://db.example:8080");
    EXPECT_EQ(text("wireguardVpnLastHandshake"), c.handshake);
    EXPECT_EQ(text("wireguardVpnPeerTelemetryNotice"), c.notice);
    EXPECT_EQ(text("wireguardVpnTraffic"), QString::fromUtf8("1.50 KiB received \u00b7 0 B sent"));
    EXPECT_EQ(text("wireguardVpnPeerEndpoint"), "198.51.100.7:51820");
    EXPECT_EQ(text("wireguardVpnKeepalive"), c.keepalive == 0 ? QString("Off") : "Every 25 s");
  }
  // The tunnel still runs but its callback now reports no data. The old handshake age must give
  // way to a dash and not linger.
  samples = false;
  page.refreshStatus();
  EXPECT_EQ(text("wireguardVpnLastHandshake"), QString::fromUtf8("\u2014"));
  EXPECT_EQ(text("wireguardVpnPeerTelemetryNotice"),
            "The embedded WireGuard engine did not report telemetry.");
  status->stopped(&owner);
  // refreshStatus() is not called after stopped(), so the change has to reach the open page by
  // itself.
  EXPECT_EQ(text("wireguardVpnTunnelState"), "Stopped");
}

TEST_F(WireGuardVpnPageTest, GermanAndArabicReachTheOpenPageLive) {
  storeProfile("Office");
  Page page;
  auto* details = child<QTabWidget>(page, "wireguardVpnDetails");
  struct LanguageCase {
    const char* code;
    QString configurationTab;
    QString state;
    QString save;
  };
  // The language is process-wide and other tests compare English texts, so English has to stay the
  // last entry. It also shows that the page can switch back.
  for (const LanguageCase& c :
       {LanguageCase{"de", "Konfiguration", "Nicht gestartet", "Änderungen speichern"},
        LanguageCase{"ar", "الإعداد", "لم يبدأ", "حفظ التغييرات"},
        LanguageCase{"en", "Configuration", "Not started", "Save changes"}}) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QString::fromLatin1(c.code)));
    // Delivers the queued language change at once, as no event loop runs here. Without it the page
    // could still show the previous language.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(details->tabText(1), c.configurationTab);
    EXPECT_EQ(child<QLabel>(page, "wireguardVpnTunnelState")->text(), c.state);
    EXPECT_EQ(child<QPushButton>(page, "wireguardVpnSave")->text(), c.save);
    // The list row repeats the tunnel state after the profile name, so it has to be rebuilt along
    // with the labels.
    EXPECT_TRUE(child<QListWidget>(page, "wireguardVpnProfileList")->item(0)->text().endsWith(c.state));
  }
}

}  // namespace
}  // namespace velto::app
