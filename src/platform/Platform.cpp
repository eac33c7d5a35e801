#include "Platform.h"

#include "Volumes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace platform {

std::unique_ptr<MessageBoxes> createQtMessageBoxes();
std::unique_ptr<System> createQtSystem();
std::unique_ptr<Process> createQtProcess();

namespace {

    // Used until a help viewer is installed: says plainly that there is no help to show.
    class NoHelp : public Help {
    public:
        void showTopic(int) override { report(); }
        void showContents() override { report(); }
        void searchKeyword(const QString&) override { report(); }
        void quit() override { }

    private:
        static void report()
        {
            message(QStringLiteral("Unable to open the help file \"ply.hlp\"."), HelpTitle,
                Icon::Warning);
        }
    };

    // One facility's backend: the one installed, or else the production one, made on first use.
    template <typename T> struct Slot {
        T* installed = nullptr;
        std::unique_ptr<T> production;

        template <typename Make> T& get(Make make)
        {
            if (installed)
                return *installed;
            if (!production)
                production = make();
            return *production;
        }
    };

    // What the seam hands out: the backend of each facility, the locator of the client
    // program and the driver of modal dialogs. Program-wide because every unit reaches the
    // machine through it; the install routines below are its only writers.
    struct Backends {
        Slot<FileSystem> files;
        Slot<ProfileStore> profile;
        Slot<MessageBoxes> boxes;
        Slot<Process> process;
        Slot<System> system;
        Slot<Help> help;
        Slot<Notifications> notifications;
        Slot<Volumes> volumes;
        Slot<WindowSystem> windowSystem;
        std::function<QString()> clientProgram;
        ModalDriver modalDriver;
    };

    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    Backends g_backends; // written only by install() and the set... routines of this file

    // A double (or an installed production backend) takes the facility over; nullptr puts
    // the production backend back.
    template <typename T> void install(Slot<T>& slot, T* backend) { slot.installed = backend; }

} // namespace

QString settingsFileName()
{
    QString base = QStringLiteral("postlyne");
    if (QCoreApplication::instance()) {
        QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        // Test programs keep the standard name: "test_files" yields "postlyne.ini".
        if (!exe.isEmpty() && !exe.startsWith(QLatin1String("test_")))
            base = exe;
    }
    return base + QStringLiteral(".ini");
}

FileSystem& files() { return g_backends.files.get(createPosixFileSystem); }
ProfileStore& profile()
{
    return g_backends.profile.get(
        [] { return createProfileFile(configDirectory() + settingsFileName()); });
}
MessageBoxes& messageBoxes() { return g_backends.boxes.get(createQtMessageBoxes); }
Process& process() { return g_backends.process.get(createQtProcess); }
System& system() { return g_backends.system.get(createQtSystem); }
Help& help()
{
    return g_backends.help.get(
        []() -> std::unique_ptr<Help> { return std::make_unique<NoHelp>(); });
}
Notifications& notifications()
{
    return g_backends.notifications.get([] { return createDesktopNotifications(); });
}
Volumes& volumes() { return g_backends.volumes.get(createMountedVolumes); }
WindowSystem& windowSystem() { return g_backends.windowSystem.get(createDesktopWindowSystem); }

void setFiles(FileSystem* fs) { install(g_backends.files, fs); }
void setProfile(ProfileStore* store) { install(g_backends.profile, store); }
void setMessageBoxes(MessageBoxes* boxes) { install(g_backends.boxes, boxes); }
void setProcess(Process* p) { install(g_backends.process, p); }
void setSystem(System* s) { install(g_backends.system, s); }
void setHelp(Help* h) { install(g_backends.help, h); }
void setNotifications(Notifications* n) { install(g_backends.notifications, n); }
void setVolumes(Volumes* v) { install(g_backends.volumes, v); }
void setWindowSystem(WindowSystem* ws) { install(g_backends.windowSystem, ws); }

void setClientProgramLocator(std::function<QString()> locator)
{
    g_backends.clientProgram = std::move(locator);
}

QString clientProgram()
{
    return g_backends.clientProgram ? g_backends.clientProgram() : QString();
}

void setModalDriver(ModalDriver driver) { g_backends.modalDriver = std::move(driver); }

int runModal(QDialog& dialog)
{
    if (g_backends.modalDriver) {
        QPointer<QDialog> target(&dialog);
        QTimer::singleShot(0, &dialog, [target] {
            if (!target || !target->isVisible())
                return;
            // A copy: the driver may install another one for the dialogs it opens.
            ModalDriver driver = g_backends.modalDriver;
            driver(*target);
            // A driver that left its dialog open would hang the test: close it plainly.
            if (target && target->isVisible()) {
                qWarning(
                    "runModal: the driver left \"%s\" open", qPrintable(target->windowTitle()));
                target->done(QDialog::Rejected);
            }
        });
    }
    return dialog.exec();
}

Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons,
    DefaultButton defaultButton)
{
    return messageBoxes().show(MessageBox { text, title, icon, buttons, defaultButton });
}

} // namespace platform
