/*
 * Turns the import command's options into importer::ImportOptions and runs one import, printing
 * refused rows, warnings and one summary line. main's argument loop calls importOption for each
 * argument while the command is import. runImportCommand then runs importer::runImport and maps
 * its result to an exit status. A SheetError, raised when the file cannot be read as a sheet, ends
 * the run with status 1 before any row is reported.
 */
#include "import_command.h"

#include "database.h"
#include "sheet_reader.h"
#include "tool.h"

// Flags without a value are matched first, so they also work as the last argument. Every other
// option needs args[i+1]; when it is missing, false is returned before the name is even checked.
// On success i is left on the value, so the caller's ++i steps past it.
bool importOption(const QStringList &args, int &i, importer::ImportOptions &o, bool &haveKind)
{
    const QString &a = args[i];
    if (a == QLatin1String("--skip-refused"))
        o.skipRefused = true;
    else if (a == QLatin1String("--dry-run"))
        o.dryRun = true;
    else if (i + 1 >= args.size())
        return false;
    else if (a == QLatin1String("--kind")) {
        // An unknown kind name returns false, which makes main print usage.
        if (!importer::importKindNamed(args[i + 1], &o.kind))
            return false;
        haveKind = true;
        ++i;
    } else {
        // Maps the option name to the field its value fills; nullptr means the argument is no
        // import option.
        QString *value = a == QLatin1String("--sheet")          ? &o.sheet
                         : a == QLatin1String("--category")     ? &o.category
                         : a == QLatin1String("--partner-kind") ? &o.partnerKind
                         : a == QLatin1String("--department")   ? &o.department
                         : a == QLatin1String("--warehouse")    ? &o.warehouse
                         : a == QLatin1String("--clerk")        ? &o.clerk
                                                                : nullptr;
        if (!value)
            return false;
        *value = args[++i];
    }
    return true;
}

int runImportCommand(Database &db, const QString &file, const importer::ImportOptions &o)
{
    importer::ImportResult r;
    try {
        r = importer::runImport(db, file, o);
    } catch (const importer::SheetError &e) {
        complain(QStringLiteral("%1: %2").arg(file, e.message()));
        return 1;
    }
    for (const importer::RowNote &n : r.refusals)
        say(QStringLiteral("%1: 第%2行：%3").arg(file).arg(n.row).arg(n.text));
    for (const importer::RowNote &n : r.warnings)
        say(QStringLiteral("%1: 第%2行（提醒）：%3").arg(file).arg(n.row).arg(n.text));
    // Rows that were neither refused nor already present. For example, 10 read, 2 refused and 3
    // already there gives 5 taken, which is the count a dry run reports as would be written.
    const int taken = int(r.rowsRead - r.refusals.size() - r.rowsPassed);
    // There are three outcomes: a dry run, rows written, or nothing written because refusals
    // stopped the write.
    if (o.dryRun)
        say(QStringLiteral("%1: %2 rows read, %3 would be written, %4 refused (dry run: nothing written)")
                .arg(file).arg(r.rowsRead).arg(taken).arg(r.refusals.size()));
    else if (r.written)
        say(QStringLiteral("%1: %2 rows written to %3, %4 already there, %5 refused%6")
                .arg(file).arg(r.rowsWritten).arg(db.describe()).arg(r.rowsPassed).arg(r.refusals.size())
                .arg(r.refusals.isEmpty() ? QString() : QStringLiteral(" (listed in %1)").arg(importer::refusalsFileFor(file))));
    else
        say(QStringLiteral("%1: nothing written: %2 rows refused").arg(file).arg(r.refusals.size()));
    // The status depends only on refusals. With --skip-refused, a run that wrote rows still
    // returns 1 when any row was refused.
    return r.refusals.isEmpty() ? 0 : 1;
}
