#pragma once

// The report's cases run over the program's own forms: the main window (its connection and scan query) and the
// report form, made once for the whole run inside a QApplication of the benchmark program.

#include "platform/app/Application.h"

#include <memory>

class ReportForms {
public:
    // Needs the QApplication; creates Form1 and Form2 as the start-up does.
    ReportForms();
    // Frees the forms and forgets the references to them.
    ~ReportForms();
    ReportForms(const ReportForms&) = delete;
    ReportForms& operator=(const ReportForms&) = delete;

private:
    std::unique_ptr<TApplication> application_;
};

// Registers the report's cases; they use the forms of the ReportForms that lives while they run.
void RegisterReportBenchmarks();
