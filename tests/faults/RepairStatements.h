#pragma once

// The statements of the repair exactly as the program hands them to the data layer: each line ended by CR LF.

#include <QString>

#include <initializer_list>

inline QString StatementOfLines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* line : lines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}

// The practice list of the root data folder.
inline const QString kPracticeListStatement
    = StatementOfLines({ "Select *", "From MWDBLIST", "Order By MWDBLIST.\"Dataset Name\"" });

// The deposit scan: the deposits dated before the cut-off.
inline const QString kDepositScanStatement = StatementOfLines({
    "Select",
    " \"Deposit Date\",",
    " \"Entry Number\",",
    " \"Date Created\",",
    " \"Chart Number\",",
    " \"Insurance Code\",",
    " \"Payor Name\",",
    " \"Payment Amount\"",
    "From MWDEP",
    "Where",
    "\"Deposit Date\" < '1981-01-01'",
});

// The repair: every deposit dated before the cut-off gets its "Date Created".
inline const QString kDepositUpdateStatement = StatementOfLines({
    "Update MWDEP",
    "Set \"Deposit Date\" = \"Date Created\"",
    "Where",
    " \"Deposit Date\" < '1981-01-01'",
});
