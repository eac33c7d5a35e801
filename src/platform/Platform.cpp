#include "Platform.h"

#include <QCoreApplication>
#include <QFileInfo>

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

    template <typename T> struct Slot {
        T* current = nullptr;
        std::unique_ptr<T> owned;
        template <typename Make> T& get(Make make)
        {
            if (!current) {
                owned = make();
                current = owned.get();
            }
            return *current;
        }
    };

    Slot<FileSystem> g_files;
    Slot<ProfileStore> g_profile;
    Slot<MessageBoxes> g_boxes;
    Slot<Process> g_process;
    Slot<System> g_system;
    Slot<Help> g_help;
    Slot<Notifications> g_notifications;

} // namespace

QString settingsFileName()
{
    QString base = QStringLiteral("postlyne");
    if (QCoreApplication::instance()) {
        QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!exe.isEmpty() && !exe.startsWith(QLatin1String("test_")))
            base = exe;
    }
    return base + QStringLiteral(".ini");
}

FileSystem& files() { return g_files.get(createPosixFileSystem); }
ProfileStore& profile()
{
    return g_profile.get([] { return createProfileFile(configDirectory() + settingsFileName()); });
}
MessageBoxes& messageBoxes() { return g_boxes.get(createQtMessageBoxes); }
Process& process() { return g_process.get(createQtProcess); }
System& system() { return g_system.get(createQtSystem); }
Help& help()
{
    return g_help.get([]() -> std::unique_ptr<Help> { return std::make_unique<NoHelp>(); });
}

Notifications& notifications()
{
    return g_notifications.get([] { return createDesktopNotifications(); });
}
void setNotifications(Notifications* n) { g_notifications.current = n; }

void setFiles(FileSystem* fs) { g_files.current = fs; }
void setProfile(ProfileStore* store) { g_profile.current = store; }
void setMessageBoxes(MessageBoxes* boxes) { g_boxes.current = boxes; }
void setProcess(Process* p) { g_process.current = p; }
void setSystem(System* s) { g_system.current = s; }
void setHelp(Help* h) { g_help.current = h; }

Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons,
    DefaultButton defaultButton)
{
    return messageBoxes().show(MessageBox { text, title, icon, buttons, defaultButton });
}

} // namespace platform
