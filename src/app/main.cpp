#include <windows.h>
#include <commctrl.h>

#include "app/application.h"
#include "core/settings.h"
#include "streams/system_named_streams.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything else: never load a DLL planted beside the program.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    kestrine::SystemNamedStreams streams;
    kestrine::Application application(streams, kestrine::settings::UpdateBaseUrl,
                                      kestrine::settings::ListPublicKey);
    return application.Run();
}
