// A stand-in decoder library for the player's tests: it records every call
// with its arguments, can be told to fail, and plays nothing. Built once with
// all 19 entries and once without "Seek", an entry the player never calls.
#include <cstdint>
#include <map>
#include <string>

#include "mpegdll/mpeg_contract.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct TCallbacks {
    MpegOpenStreamFn Open;
    MpegCloseStreamFn Close;
    MpegRestartStreamFn Restart;
    MpegReadStreamFn Read;
    MpegSeekStreamFn Seek;
    MpegGetStreamSizeFn Size;
    void* User;
};

struct TStandIn {
    std::string Log;
    std::map<std::string, int32_t> Failures; // entry -> the LastError code it leaves
    int32_t LastError = 0;
    int32_t InitResult = 1;
    int32_t PlayResult = 0;
    int32_t Position = 0;
    int32_t Length = 0;
    int32_t Mode = 0;
    uint8_t* EndFlag = nullptr;
    TCallbacks Callbacks{};
    std::string Report;
};

TStandIn& S() {
    static TStandIn s;
    return s;
}

// Logs a call and sets LastError as the test asked for this entry.
int32_t Record(const std::string& entry, const std::string& args = "") {
    S().Log += entry + (args.empty() ? "" : "(" + args + ")") + "\n";
    auto it = S().Failures.find(entry);
    S().LastError = it == S().Failures.end() ? 0 : it->second;
    return S().LastError == 0 ? 0 : 1;
}

std::string Ptr(const void* p) {
    return p ? "p" : "0";
}
std::string Num(int32_t n) {
    return std::to_string(n);
}

} // namespace

// --- controls used by the tests ----------------------------------------------

EXPORT const char* standin_log() {
    return S().Log.c_str();
}
EXPORT void standin_reset() {
    S() = TStandIn{};
}
EXPORT void standin_fail(const char* entry, int32_t code) {
    S().Failures[entry] = code;
}
EXPORT void standin_init_result(int32_t result, int32_t code) {
    S().InitResult = result;
    S().Failures["init"] = code;
}
EXPORT void standin_play_result(int32_t result) {
    S().PlayResult = result;
}
EXPORT void standin_position(int32_t pos, int32_t length) {
    S().Position = pos;
    S().Length = length;
}
EXPORT void standin_mode(int32_t mode) {
    S().Mode = mode;
}
// Raises the end flag the way the decoding thread does.
EXPORT void standin_end() {
    if (S().EndFlag) *S().EndFlag = 1;
}
// Calls the six stream callbacks given to "Open" and reports what they wrote.
EXPORT const char* standin_exercise_stream() {
    auto& c = S().Callbacks;
    MpegBool nonseekable = 7;
    void* context = &nonseekable;
    c.Open(c.User, &nonseekable, &context);
    MpegBool restart = 1, read = 1;
    int32_t seek = 5, size = 5, got = 0;
    char buffer[4];
    c.Restart(c.User, context, &restart);
    c.Read(c.User, context, buffer, 4, &got, &read);
    c.Seek(c.User, context, 10, 0, &seek);
    c.Size(c.User, context, &size);
    c.Close(c.User, context);
    S().Report = "nonseekable=" + Num(nonseekable) + " context=" + Ptr(context) +
                 " restart=" + Num(restart) + " read=" + Num(read) + " seek=" + Num(seek) +
                 " size=" + Num(size);
    return S().Report.c_str();
}

// --- the 19 entries ------------------------------------------------------------

EXPORT int32_t init() {
    S().Log += "init\n";
    auto it = S().Failures.find("init");
    S().LastError = it == S().Failures.end() ? 0 : it->second;
    return S().InitResult;
}
EXPORT int32_t deinit() {
    return Record("deinit");
}
EXPORT int32_t Open(const char* name, int32_t source, MpegOpenStreamFn open,
                    MpegCloseStreamFn close, MpegRestartStreamFn restart, MpegReadStreamFn read,
                    MpegSeekStreamFn seek, MpegGetStreamSizeFn size, void* user) {
    S().Callbacks = {open, close, restart, read, seek, size, user};
    std::string shown = name ? name : "null";
    return Record("Open", shown + "," + Num(source) + "," + Ptr((void*)open) + Ptr((void*)close) +
                              Ptr((void*)restart) + Ptr((void*)read) + Ptr((void*)seek) +
                              Ptr((void*)size) + "," + Ptr(user));
}
EXPORT int32_t Pause(int32_t resume) {
    return Record("Pause", Num(resume & 0xff));
}
EXPORT int32_t Restart() {
    return Record("Restart");
}
EXPORT int32_t Stop() {
    return Record("Stop");
}
EXPORT int32_t SetPriority(int32_t priority) {
    return Record("SetPriority", Num(priority));
}
EXPORT int32_t SetOutputDevice(int32_t device, const char* file) {
    return Record("SetOutputDevice", Num(device) + "," + (file ? file : "null"));
}
EXPORT int32_t Play(int32_t start, int32_t end, uint8_t* ended) {
    S().EndFlag = ended;
    Record("Play", Num(start) + "," + Num(end) + "," + Ptr(ended));
    return S().PlayResult;
}
EXPORT int32_t Close() {
    return Record("Close");
}
EXPORT int32_t GetFrequency() {
    return Record("GetFrequency"), 44100;
}
EXPORT int32_t GetBitrate() {
    return Record("GetBitrate"), 128;
}
EXPORT int32_t GetLayer() {
    return Record("GetLayer"), 3;
}
EXPORT int32_t GetPlayerMode() {
    return Record("GetPlayerMode"), S().Mode;
}
EXPORT int32_t GetCurrentPos() {
    return Record("GetCurrentPos"), S().Position;
}
EXPORT int32_t GetLength() {
    return Record("GetLength"), S().Length;
}
EXPORT int32_t ResetPlayerMode() {
    return Record("ResetPlayerMode");
}
#ifndef STANDIN_WITHOUT_SEEK
EXPORT int32_t Seek(int32_t pos) {
    return Record("Seek", Num(pos));
}
#endif
// Not logged: the player reads it after nearly every call.
EXPORT int32_t LastError() {
    return S().LastError;
}
