#pragma once

// The in-memory demonstration catalogue of the Projects page and its retranslation when the
// interface language changes. Texts are translated in the context "ProjectsWidget".

#include <QHash>
#include <QList>
#include <QString>

#include "velto/app/projects_client/project_preview_data.h"

namespace velto::app {

// Source text (untranslated) -> the translation last written into demonstration data.
using PreviewTranslationSources = QHash<QString, QString>;

// Appends the two demonstration projects ("preview-north", "preview-south", both in
// "preview-local") to previews and records every translated text in sources.
void seedDemonstrationCatalogue(QList<ProjectPreviewData>& previews, PreviewTranslationSources& sources);

struct PreviewRetranslation {
  bool changed = false;  // some demonstration text was replaced
  // Node key -> title for the demonstration projects: "group:project:" + project key maps to
  // its name, each revision id to its simplified message (its label when the message is blank).
  QHash<QString, QString> graphTitles;
  // Project key -> the name and description translations recorded before the refresh, against
  // which an inspector editor tells untouched text from the user's.
  QHash<QString, QString> previousNames;
  QHash<QString, QString> previousDescriptions;
};

// Puts the current translations into demonstration texts that still hold the translation
// recorded last (texts the user edited stay), and records the new translations. Database and
// example projects are never touched. Does nothing when sources is empty.
PreviewRetranslation retranslatePreviews(QList<ProjectPreviewData>& previews,
                                         PreviewTranslationSources& sources);

}  // namespace velto::app
