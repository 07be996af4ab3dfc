#pragma once

// The three forms as the entry point creates them, in an application object of the test's own.

#include "platform/app/Application.h"
#include "practice/frmChoosePracticefrm.h"
#include "repair/Unit1.h"
#include "repair/Unit2.h"

struct StartedForms {
    StartedForms()
    {
        app.Initialize();
        app.CreateForm(Form1);
        app.CreateForm(frmChoosePractice);
        app.CreateForm(Form2);
    }

    // Declared first: the references are forgotten once the application object has freed the forms.
    struct Forget {
        ~Forget()
        {
            Form1 = nullptr;
            frmChoosePractice = nullptr;
            Form2 = nullptr;
        }
    } forget;
    TApplication app;
};
