#pragma once
// First start of a data root: when the data root holds no customer master
// (DQM.DBF), the program lays out a complete one, so that a new user gets a
// working program at once:
//  - the folders DATA, MEMO, IMAGE, sys, LOG and BackUp;
//  - every installation table of the catalogue, empty, with its layout from
//    xSchema.h and its empty index (each built by the table's own opener);
//  - the address tables of the program's ZIPCODE folder (ZIPCODE.DBF and
//    the sixteen ZIPxx.DBF, empty), when that folder holds no ZIPCODE.DBF
//    yet; POSTCODE.DBF is one of the data root's tables;
//  - the shipped print templates, copied into sys/ (never over a file that
//    is already there).
// Nothing that exists is ever replaced.
#include <QString>
#include <QStringList>

struct xFirstStartOptions {
  // Program folder (its ZIPCODE folder); empty: xProgramFolder().
  QString programFolder;
  // Folder of the shipped templates; empty: $ORDERDESK_TEMPLATES, else
  // "templates" beside the executable or one level above it.
  QString templatesFolder;
  // Table password of KVPASS21.DBF; empty: this PC's setting
  // (xUserTablePassword).
  QString userTablePassword;
};

// The folder of the shipped templates a first start copies (see
// xFirstStartOptions::templatesFolder); empty when none is found.
QString xShippedTemplatesFolder();

// True when the data root holds no customer master (letter case ignored).
bool xNeedsFirstStart(const QString& dataRoot);

// Lays out the data root (creating the folder itself when missing) and
// returns the paths of the tables and folders it created. Throws
// xbase::Error when a table cannot be written or indexed (its text names the
// file); what was laid out until then stays.
QStringList xLayOutDataRoot(const QString& dataRoot, const xFirstStartOptions& options = {});

// Copies every shipped template the data root's sys/ lacks (never over a
// file that is there); returns the paths it wrote.
QStringList xCopyMissingTemplates(const QString& dataRoot, const xFirstStartOptions& options = {});

// xLayOutDataRoot when xNeedsFirstStart, else only the templates the data
// root lacks are copied; returns whether the data root was laid out.
bool xFirstStart(const QString& dataRoot, const xFirstStartOptions& options = {});

// `orderdesk --demo`: a few products, delivery staff and customers with
// Korean names, so a newcomer sees a living shop. Lays the data root out
// first when needed; adds nothing when the customer master already holds
// rows. Returns the number of records written.
int xFillDemoData(const QString& dataRoot, const xFirstStartOptions& options = {});
