// corvane-fault-repair [--as-nobody] [--update-only] FOLDER
//
// Runs the data-layer steps of a repair over the practice folder FOLDER in a process of its own, so that a
// test can kill it while it writes or let it run without the rights of root. Prints the outcome as JSON.

#include "RepairSteps.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives up root for the user nobody, for good.
bool becomeNobody()
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0
        && ::setuid(0) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool asNobody = false;
    RepairSteps steps = RepairSteps::All;
    std::vector<const char*> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--as-nobody") == 0)
            asNobody = true;
        else if (std::strcmp(argv[i], "--update-only") == 0)
            steps = RepairSteps::UpdateOnly;
        else
            folders.push_back(argv[i]);
    }
    if (folders.size() != 1) {
        std::fprintf(stderr, "usage: corvane-fault-repair [--as-nobody] [--update-only] FOLDER\n");
        return 2;
    }
    if (asNobody && !becomeNobody()) {
        std::fprintf(stderr, "corvane-fault-repair: cannot become the user nobody\n");
        return 2;
    }
    const RepairOutcome outcome = RunRepairSteps(QString::fromLocal8Bit(folders.front()), steps);
    const QByteArray json = QJsonDocument(outcome.ToJson()).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    return outcome.failedStep.isEmpty() ? 0 : 1;
}
