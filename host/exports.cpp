// The twelve exports (placeholders until the boundary lands).
#include "platform/platform.h"

// The export name is attached to this separate declaration, and the definition after it repeats
// the same signature. The name is spelled as byte escapes, so its bytes do not depend on the
// encoding of the source file.
KS_EXPORT const char* KS_STDCALL KestruneInitialize(const char*, const char*)
    KS_EXPORT_NAME("\xB3\xF5\xCA\xBC\xBB\xAF");
KS_EXPORT const char* KS_STDCALL KestruneInitialize(const char*, const char*) { return ""; }
KS_EXPORT int KS_STDCALL _AppStart() { return 0; }
KS_EXPORT int KS_STDCALL _AppEnd() { return 0; }
KS_EXPORT int KS_STDCALL _AppUnload() { return 0; }
KS_EXPORT int KS_STDCALL _ControlPanel() { return 0; }
KS_EXPORT int KS_STDCALL _OnPrivate(const void*) { return 0; }
KS_EXPORT int KS_STDCALL _OnGroup(const void*) { return 0; }
KS_EXPORT int KS_STDCALL _OnGuildPush(const void*) { return 0; }
KS_EXPORT int KS_STDCALL _OnEvent(const void*) { return 0; }
// Answers null, whereas the other text exports return an empty literal, which has static storage
// and must not be freed.
KS_EXPORT const char* KS_STDCALL _OnPluginMessage(const void*) { return nullptr; }
KS_EXPORT const char* KS_STDCALL _GetTicket(uint32_t, uint32_t, const char*) { return ""; }
KS_EXPORT const char* KS_STDCALL _GetPhoneVefCode(uint32_t, uint32_t, const char*) { return ""; }
