/*
 * Produces the C source through which a controller program runs as a simulation on the PC.
 * simulationFrameText joins two fixed texts, frameHead and frameBody, with two parts made for the
 * project: the task table and the defines for device id and parameter version. kindOf chooses each
 * task's enumerator and withCrLf converts the line ends. The pieces depend on each other by name
 * and order: table rows follow the fields of struct SimTask, the enumerators are those of enum
 * SimTaskKind, and loadImages in frameBody uses the defines. Nothing is kept between calls.
 */
#include "lumeno/codegen/SimulationFrame.h"

#include "lumeno/codegen/CodeWriter.h"

namespace {

// The frame before the model's task table. The program's own images (runtime_calls.c) hold the
// values; the main program's three images show them after every step in the layout its connection
// reads, and each change the connection makes there is taken back into the program's images.
constexpr std::string_view frameHead =
    R"FRAME(/* The simulation frame of the controller program: the entry points through which the main
   program's simulation mode runs this program on the PC. The program keeps its values in its own
   images; after every step of its tasks they are shown in the three images the main program hands
   over, in the layout its simulation connection reads, and every change the connection makes there
   is taken back into the program's images. */

#define _POSIX_C_SOURCE 200809L

/* The system's headers before the program's, whose packing would reach them. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "SimDll.h"

#include "stdafx.h"
#include "include_all.h"

#define SIM_API __attribute__((visibility("default")))

/* The initial values that project.tio writes. */
extern QL_CONST PARAM QL_MROM InitPar;
extern QL_CONST SYSTEM QL_MROM InitSystem;
extern QL_CONST FLAG QL_MROM InitFlag;
extern QL_CONST QL_PROC QL_MROM InitProc;

/* The head of the process image (length, device, version, alignment) that the status image leaves
   out: the connection counts a process value's offset behind it. */
#define SIM_PROC_HEAD 8
/* The IO memory the connection reaches, and the head of the status image in front of it. */
#define SIM_IO_BYTES (NUM_IO_BYTES)
#define SIM_STATUS_HEAD 10

typedef char sim_process_image_has_its_head[sizeof(QL_PROC) >= SIM_PROC_HEAD ? 1 : -1];

/* What a task runs for: once at the start, after the parameters changed, every period of the
   permanent task, every inter-task period. */
enum SimTaskKind { simAtStart, simOnParameters, simPermanent, simInterTask };

struct SimTask {
    const char* name;
    void (*run)(void);
    enum SimTaskKind kind;
    /* The task's statistics: its calls, its last, shortest and longest run in microseconds. */
    long calls;
    long last;
    long shortest;
    long longest;
};

/* The model's tasks. */
static struct SimTask simTasks[] = {
)FRAME";

// Starts by closing the array that frameHead leaves open, so nothing but table rows may come
// between the two texts. In the generated code enterImages takes the main program's lock first and
// the mutex second, and leaveImages releases them in reverse; taking them the other way round
// could deadlock. Tasks run with both held. Threads are joined only with the mutex free, because a
// running period needs it to finish. showImages copies whole images, so a value the main program
// writes into its own image lasts only when ChangeSignal or a similar entry takes it over.
constexpr std::string_view frameBody = R"FRAME(};

#define SIM_TASK_COUNT ((int)(sizeof simTasks / sizeof simTasks[0]))

/* The frame's state. Its mutex is taken after the main program's lock whenever both are held. */
static struct {
    pthread_mutex_t mutex;
    pthread_cond_t wake;
    SimSema* lock;
    unsigned char* status;
    unsigned char* param;
    unsigned char* system;
    /* The IO memory of the inputs and outputs as the main program reaches it. */
    unsigned char io[SIM_IO_BYTES + 1];
    int loaded;
    int started;
    int stopping;
    int singleMode;
    int trace;
    int stepping;
    int zoom;
    int parametersChanged;
    long interElapsed;
    /* The simulated time since the start in milliseconds, and the simulated clock: the
       milliseconds of the day and the date. */
    long long elapsed;
    long dayMs;
    int year;
    int month;
    int day;
    pthread_t runner;
    int runnerMade;
    pthread_t step;
    int stepMade;
    uint16_t mode;
    uint16_t level;
    uint16_t language;
    void* commandContext;
    SimCommandCallback command;
    SimExitFunction exitFunction;
} sim = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER};

/* --- The images ----------------------------------------------------------------------------- */

/* Enters the main program's lock, when it gave one, and the frame's mutex; answers the lock to
   leave. */
static SimSema* enterImages(void) {
    SimSema* lock;
    pthread_mutex_lock(&sim.mutex);
    lock = sim.lock;
    pthread_mutex_unlock(&sim.mutex);
    if (lock) {
        lock->enter(lock->context);
    }
    pthread_mutex_lock(&sim.mutex);
    return lock;
}

static void leaveImages(SimSema* lock) {
    pthread_mutex_unlock(&sim.mutex);
    if (lock) {
        lock->leave(lock->context);
    }
}

static void store16(unsigned char* at, unsigned value) {
    const uint16_t word = (uint16_t)value;
    memcpy(at, &word, sizeof word);
}

/* The length the status image takes: its head, the IO memory, the flags and the process values. */
static long statusLength(void) {
    return SIM_STATUS_HEAD + SIM_IO_BYTES + (long)sizeof(FLAG) + (long)sizeof(QL_PROC) - SIM_PROC_HEAD;
}

/* Shows the program's images in the main program's (images entered). The status image's head:
   code 0, the flags' offset behind the IO memory, the process values' offset behind the flags and
   the process image's length. */
static void showImages(void) {
    if (sim.status) {
        unsigned char* at = sim.status;
        memset(at, 0, SIM_STATUS_HEAD);
        store16(at + 2, SIM_IO_BYTES);
        store16(at + 4, sizeof(FLAG));
        store16(at + 6, sizeof(QL_PROC));
        at += SIM_STATUS_HEAD;
        memcpy(at, sim.io, SIM_IO_BYTES);
        at += SIM_IO_BYTES;
        memcpy(at, &Flags, sizeof(FLAG));
        at += sizeof(FLAG);
        memcpy(at, (const unsigned char*)&Process + SIM_PROC_HEAD, sizeof(QL_PROC) - SIM_PROC_HEAD);
    }
    if (sim.param) {
        memcpy(sim.param, ParamImage, sizeof(PARAM));
    }
    if (sim.system) {
        memcpy(sim.system, SystemImage, sizeof(SYSTEM));
    }
}

/* Loads the initial values into the program's images once (images entered). The parameters carry
   the project's device id and version, which the main program checks, whatever the run-time's
   defaults gave the initial values. */
static void loadImages(void) {
    memcpy(ParamImage, &InitPar, sizeof(PARAM));
    store16((unsigned char*)ParamImage + 2, SIM_DEVICE_ID);
    store16((unsigned char*)ParamImage + 4, SIM_PARAM_VERSION);
    memcpy(SystemImage, &InitSystem, sizeof(SYSTEM));
    memcpy(&Flags, &InitFlag, sizeof(FLAG));
    memcpy(&Process, &InitProc, sizeof(QL_PROC));
    memset(sim.io, 0, sizeof sim.io);
    sim.loaded = 1;
}

static void ensureLoaded(void) {
    if (!sim.loaded) {
        loadImages();
    }
}

/* Takes `width` bytes at `offset` of an area as the connection counts it (1 IO, 2 flags behind the
   IO memory, 3 parameters, 4 process values behind their head, 5 system) into the program's
   images; with a bit number only that bit. Outside its image nothing is taken. */
static void takeValue(int32_t area, int32_t offset, const unsigned char* value, long width, int bit) {
    unsigned char* image;
    long size;
    long at = offset;
    switch (area) {
    case 1:
        image = sim.io;
        size = SIM_IO_BYTES;
        break;
    case 2:
        image = (unsigned char*)&Flags;
        size = sizeof(FLAG);
        at -= SIM_IO_BYTES;
        break;
    case 3:
        image = (unsigned char*)ParamImage;
        size = sizeof(PARAM);
        sim.parametersChanged = 1;
        break;
    case 4:
        image = (unsigned char*)&Process;
        size = sizeof(QL_PROC);
        at += SIM_PROC_HEAD;
        break;
    case 5:
        image = (unsigned char*)SystemImage;
        size = sizeof(SYSTEM);
        break;
    default:
        return;
    }
    if (!value || width <= 0 || at < 0 || width > size || at > size - width) {
        return;
    }
    if (bit >= 0) {
        const unsigned char mask = (unsigned char)(1u << bit);
        image[at] = (unsigned char)((image[at] & ~mask) | (value[0] & mask));
    } else {
        memcpy(image + at, value, (size_t)width);
    }
}

/* Copies an image handed in into the program's, as far as its head's length and the program's
   image reach, and shows the program's images; a parameter image counts as changed parameters. */
static void takeImage(void* image, const char* from, size_t size, int parameters) {
    SimSema* lock = enterImages();
    short length;
    ensureLoaded();
    if (from) {
        memcpy(&length, from, sizeof length);
        if (length > 0) {
            memcpy(image, from, (size_t)length < size ? (size_t)length : size);
        }
        sim.parametersChanged = sim.parametersChanged || parameters;
    }
    showImages();
    leaveImages(lock);
}

/* --- The tasks and the clock ---------------------------------------------------------------- */

static long microsecondsSince(const struct timespec* begin) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)(now.tv_sec - begin->tv_sec) * 1000000L + (now.tv_nsec - begin->tv_nsec) / 1000L;
}

static void runTasks(enum SimTaskKind kind) {
    int i;
    for (i = 0; i < SIM_TASK_COUNT; ++i) {
        struct SimTask* task = &simTasks[i];
        struct timespec begin;
        long took;
        if (task->kind != kind) {
            continue;
        }
        clock_gettime(CLOCK_MONOTONIC, &begin);
        task->run();
        took = microsecondsSince(&begin);
        task->last = took;
        if (task->calls == 0 || took < task->shortest) {
            task->shortest = took;
        }
        if (took > task->longest) {
            task->longest = took;
        }
        ++task->calls;
        if (sim.trace) {
            fprintf(stderr, "simulation %lld ms: %s\n", sim.elapsed, task->name);
        }
    }
}

static int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

/* The clock's time and date as the controller's clock elements hold them. */
static int32_t clockTime(void) {
    const long seconds = sim.dayMs / 1000;
    return (int32_t)((uint32_t)(seconds / 3600) << 24 | (uint32_t)(seconds / 60 % 60) << 16 |
                     (uint32_t)(seconds % 60) << 8);
}

static int32_t clockDate(void) {
    return (int32_t)((uint32_t)sim.year << 16 | (uint32_t)sim.month << 8 | (uint32_t)sim.day);
}

/* Advances the clock and writes it into the program's clock elements, when it has them. */
static void advanceClock(long milliseconds) {
    int32_t value;
    sim.dayMs += milliseconds;
    while (sim.dayMs >= 86400000L) {
        sim.dayMs -= 86400000L;
        if (++sim.day > daysInMonth(sim.year, sim.month)) {
            sim.day = 1;
            if (++sim.month > 12) {
                sim.month = 1;
                ++sim.year;
            }
        }
    }
    if (FSysTime) {
        value = clockTime();
        memcpy(FSysTime, &value, sizeof value);
    }
    if (FSysDate) {
        value = clockDate();
        memcpy(FSysDate, &value, sizeof value);
    }
}

static void setClockToNow(void) {
    const time_t now = time(NULL);
    struct tm local;
    if (!localtime_r(&now, &local)) {
        memset(&local, 0, sizeof local);
        local.tm_year = 80;
        local.tm_mday = 1;
    }
    sim.year = local.tm_year + 1900;
    sim.month = local.tm_mon + 1;
    sim.day = local.tm_mday;
    sim.dayMs = ((long)local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec) * 1000L;
}

/* The program from its start (images entered): the initial values, INIT, and the parameter update
   before the first period. */
static void startProgram(void) {
    loadImages();
    if (sim.year == 0) {
        setClockToNow();
    }
    sim.elapsed = 0;
    sim.interElapsed = 0;
    advanceClock(0);
    runTasks(simAtStart);
    advanceClock(0);
    sim.parametersChanged = 1;
    sim.started = 1;
    showImages();
}

/* One period of the permanent task (images entered). */
static void runPeriod(void) {
    if (!sim.started) {
        startProgram();
    }
    if (sim.parametersChanged) {
        sim.parametersChanged = 0;
        runTasks(simOnParameters);
    }
    runTasks(simPermanent);
    sim.interElapsed += PERM_TASK_RATE;
    if (sim.interElapsed >= INTER_TASK_RATE) {
        sim.interElapsed -= INTER_TASK_RATE;
        runTasks(simInterTask);
    }
    sim.elapsed += PERM_TASK_RATE;
    advanceClock(PERM_TASK_RATE);
    showImages();
}

static void runOnePeriod(void) {
    SimSema* lock = enterImages();
    runPeriod();
    leaveImages(lock);
}

/* The free run: one period of the permanent task after the other, each taking its time divided by
   the time-lapse factor; it waits while the single-step mode is on. */
static void* runFreely(void* unused) {
    struct timespec next;
    (void)unused;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        struct timespec now;
        long nanoseconds;
        pthread_mutex_lock(&sim.mutex);
        while (!sim.stopping && sim.singleMode) {
            pthread_cond_wait(&sim.wake, &sim.mutex);
            clock_gettime(CLOCK_MONOTONIC, &next);
        }
        if (sim.stopping) {
            pthread_mutex_unlock(&sim.mutex);
            return NULL;
        }
        nanoseconds = PERM_TASK_RATE * 1000000L / sim.zoom;
        pthread_mutex_unlock(&sim.mutex);
        runOnePeriod();
        next.tv_nsec += nanoseconds;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        /* A period that ran late is not caught up: the simulated time goes on from now. */
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) {
            next = now;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
}

/* A single step: one inter-task period of simulated time, as fast as it runs. */
static void* runStep(void* unused) {
    int periods = INTER_TASK_RATE / PERM_TASK_RATE;
    (void)unused;
    for (; periods > 0; --periods) {
        runOnePeriod();
    }
    if (INTER_TASK_RATE < PERM_TASK_RATE) {
        runOnePeriod();
    }
    pthread_mutex_lock(&sim.mutex);
    sim.stepping = 0;
    pthread_mutex_unlock(&sim.mutex);
    return NULL;
}

static void joinStep(void) {
    if (sim.stepMade) {
        pthread_join(sim.step, NULL);
        sim.stepMade = 0;
    }
}

static void stopRunning(void) {
    pthread_mutex_lock(&sim.mutex);
    sim.stopping = 1;
    pthread_cond_broadcast(&sim.wake);
    pthread_mutex_unlock(&sim.mutex);
    if (sim.runnerMade) {
        pthread_join(sim.runner, NULL);
        sim.runnerMade = 0;
    }
    joinStep();
    pthread_mutex_lock(&sim.mutex);
    sim.stopping = 0;
    pthread_mutex_unlock(&sim.mutex);
}

/* A library unloaded without end_sim stops its threads first. */
static void __attribute__((destructor)) unload(void) {
    stopRunning();
}

/* --- The entry points ------------------------------------------------------------------------ */

/* Takes one of the main program's images, shows the program's values in it and answers 1; a size
   that cannot hold the program's image is refused with 0. */
static int32_t takeBuffer(unsigned char** kept, char* image, int32_t size, long needed) {
    SimSema* lock;
    if (!image || size < needed) {
        return 0;
    }
    lock = enterImages();
    ensureLoaded();
    *kept = (unsigned char*)image;
    showImages();
    leaveImages(lock);
    return 1;
}

SIM_API int32_t setStatusBuf(char* image, int32_t size) {
    return takeBuffer(&sim.status, image, size, statusLength());
}

SIM_API int32_t setParamBuf(char* image, int32_t size) {
    return takeBuffer(&sim.param, image, size, (long)sizeof(PARAM));
}

SIM_API int32_t setSystemBuf(char* image, int32_t size) {
    return takeBuffer(&sim.system, image, size, (long)sizeof(SYSTEM));
}

SIM_API void setSimSema(SimSema* lock) {
    pthread_mutex_lock(&sim.mutex);
    sim.lock = lock && lock->enter && lock->leave ? lock : NULL;
    pthread_mutex_unlock(&sim.mutex);
}

/* A value the main program wrote into its image: the stored value, its size code (-1, -2, -4, -8
   bytes, 0 to 7 a bit) and its area. */
SIM_API void ChangeSignal(int32_t offset, const void* value, int32_t sizeCode, int32_t area) {
    SimSema* lock;
    long width;
    if (sizeCode >= 0 && sizeCode <= 7) {
        width = 1;
    } else if (sizeCode == -1 || sizeCode == -2 || sizeCode == -4 || sizeCode == -8) {
        width = -sizeCode;
    } else {
        return;
    }
    lock = enterImages();
    ensureLoaded();
    takeValue(area, offset, (const unsigned char*)value, width, sizeCode >= 0 ? (int)sizeCode : -1);
    showImages();
    leaveImages(lock);
}

SIM_API void SetString(int32_t offset, const char* text, int32_t size, int32_t area) {
    SimSema* lock = enterImages();
    ensureLoaded();
    takeValue(area, offset, (const unsigned char*)text, size, -1);
    showImages();
    leaveImages(lock);
}

SIM_API void sendParamData(char* image) {
    takeImage(ParamImage, image, sizeof(PARAM), 1);
}

SIM_API void sendSystemData(char* image) {
    takeImage(SystemImage, image, sizeof(SYSTEM), 0);
}

SIM_API void sendProcData(char* image) {
    takeImage(&Process, image, sizeof(QL_PROC), 0);
}

/* Copies `size` bytes between an image of the program and one handed in, then shows the program's
   images. */
static void copyImage(void* to, const void* from, size_t size) {
    SimSema* lock = enterImages();
    ensureLoaded();
    if (to && from) {
        memcpy(to, from, size);
    }
    showImages();
    leaveImages(lock);
}

SIM_API void getProcData(char* image) {
    copyImage(image, &Process, sizeof(QL_PROC));
}

SIM_API void getParamData(char* image) {
    copyImage(image, ParamImage, sizeof(PARAM));
}

SIM_API void SimSysmem2com(void) {
    copyImage(NULL, NULL, 0);
}

SIM_API void InitializeFlags(void) {
    copyImage(&Flags, &InitFlag, sizeof(FLAG));
}

SIM_API void InitializeProc(void) {
    copyImage(&Process, &InitProc, sizeof(QL_PROC));
}

/* Starts the program, runs its first period at once, so that what the main program reads next is
   the program's, and starts its free run. */
SIM_API void start_sim(void) {
    SimSema* lock = enterImages();
    if (!sim.started) {
        startProgram();
        runPeriod();
    }
    if (sim.zoom == 0) {
        sim.zoom = 1;
    }
    leaveImages(lock);
    pthread_mutex_lock(&sim.mutex);
    if (!sim.runnerMade) {
        sim.runnerMade = pthread_create(&sim.runner, NULL, runFreely, NULL) == 0;
    }
    pthread_mutex_unlock(&sim.mutex);
}

SIM_API void end_sim(void) {
    stopRunning();
}

/* Back to the start: the initial values and INIT; a free run goes on from there. */
SIM_API void simReset(void) {
    SimSema* lock;
    joinStep();
    lock = enterImages();
    startProgram();
    leaveImages(lock);
}

SIM_API void simDoSingleStep(void) {
    joinStep();
    pthread_mutex_lock(&sim.mutex);
    if (sim.zoom == 0) {
        sim.zoom = 1;
    }
    sim.stepping = 1;
    sim.stepMade = pthread_create(&sim.step, NULL, runStep, NULL) == 0;
    pthread_mutex_unlock(&sim.mutex);
    if (!sim.stepMade) {
        runStep(NULL);
    }
}

SIM_API bool simIsRunning(void) {
    int stepping;
    pthread_mutex_lock(&sim.mutex);
    stepping = sim.stepping;
    pthread_mutex_unlock(&sim.mutex);
    return stepping != 0;
}

SIM_API void simSingleMode(void) {
    pthread_mutex_lock(&sim.mutex);
    sim.singleMode = !sim.singleMode;
    pthread_cond_broadcast(&sim.wake);
    pthread_mutex_unlock(&sim.mutex);
}

SIM_API int16_t simIsSingleModeActive(void) {
    int16_t active;
    pthread_mutex_lock(&sim.mutex);
    active = (int16_t)(sim.singleMode != 0);
    pthread_mutex_unlock(&sim.mutex);
    return active;
}

/* Each task run is written to standard error while the trace is on. */
SIM_API void simTrace(void) {
    pthread_mutex_lock(&sim.mutex);
    sim.trace = !sim.trace;
    pthread_mutex_unlock(&sim.mutex);
}

SIM_API void setTimeZoom(int32_t factor) {
    if (factor == 1 || factor == 5 || factor == 10 || factor == 20) {
        pthread_mutex_lock(&sim.mutex);
        sim.zoom = (int)factor;
        pthread_mutex_unlock(&sim.mutex);
    }
}

/* The simulated clock: time hour << 24 | minute << 16 | second << 8, date year << 16 | month << 8 |
   day. */
SIM_API void setSimRTC(int32_t time, int32_t date) {
    const int hour = (int)((uint32_t)time >> 24 & 0xFF);
    const int minute = (int)((uint32_t)time >> 16 & 0xFF);
    const int second = (int)((uint32_t)time >> 8 & 0xFF);
    const int year = (int)((uint32_t)date >> 16 & 0xFFFF);
    const int month = (int)((uint32_t)date >> 8 & 0xFF);
    const int day = (int)((uint32_t)date & 0xFF);
    SimSema* lock;
    if (hour > 23 || minute > 59 || second > 59 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month)) {
        return;
    }
    lock = enterImages();
    sim.dayMs = ((long)hour * 3600L + minute * 60L + second) * 1000L;
    sim.year = year;
    sim.month = month;
    sim.day = day;
    advanceClock(0);
    showImages();
    leaveImages(lock);
}

/* Fills the four places the main program gives, each at most 32767; a null place is left out. */
static void fillFour(int16_t* first, int16_t* second, int16_t* third, int16_t* fourth, const long values[4]) {
    int16_t* places[4];
    int i;
    places[0] = first;
    places[1] = second;
    places[2] = third;
    places[3] = fourth;
    for (i = 0; i < 4; ++i) {
        if (places[i]) {
            *places[i] = (int16_t)(values[i] > 32767 ? 32767 : values[i]);
        }
    }
}

/* A task's statistics: its calls, its last, shortest and longest run in microseconds (each at most
   32767), and its name; 1 for a task of the program, 0 for none. */
SIM_API int16_t SimGetActTaskState(int16_t task, int16_t* first, int16_t* second, int16_t* third, int16_t* fourth,
                                   char* name, int32_t capacity) {
    long values[4] = {0, 0, 0, 0};
    const char* taskName = "";
    int16_t known = 0;
    pthread_mutex_lock(&sim.mutex);
    if (task >= 0 && task < SIM_TASK_COUNT) {
        const struct SimTask* found = &simTasks[task];
        values[0] = found->calls;
        values[1] = found->last;
        values[2] = found->shortest;
        values[3] = found->longest;
        taskName = found->name;
        known = 1;
    }
    pthread_mutex_unlock(&sim.mutex);
    fillFour(first, second, third, fourth, values);
    if (name && capacity > 0) {
        snprintf(name, (size_t)capacity, "%s", taskName);
    }
    return known;
}

SIM_API void SimMinMaxReset(void) {
    int i;
    pthread_mutex_lock(&sim.mutex);
    for (i = 0; i < SIM_TASK_COUNT; ++i) {
        simTasks[i].shortest = simTasks[i].last;
        simTasks[i].longest = simTasks[i].last;
    }
    pthread_mutex_unlock(&sim.mutex);
}

/* Keeps what the main program says of itself: its operating mode, access level and language. */
static void keepWord(uint16_t* kept, uint16_t value) {
    pthread_mutex_lock(&sim.mutex);
    *kept = value;
    pthread_mutex_unlock(&sim.mutex);
}

SIM_API void setMode(uint16_t mode) {
    keepWord(&sim.mode, mode);
}

SIM_API void setPasswort(uint16_t level) {
    keepWord(&sim.level, level);
}

SIM_API void SimSetDokuLang(uint16_t language) {
    keepWord(&sim.language, language);
}

SIM_API void SetQlCallCommon(void* context, SimCommandCallback callback) {
    pthread_mutex_lock(&sim.mutex);
    sim.commandContext = context;
    sim.command = callback;
    pthread_mutex_unlock(&sim.mutex);
}

SIM_API void SimSetExitFunction(SimExitFunction exitFunction) {
    pthread_mutex_lock(&sim.mutex);
    sim.exitFunction = exitFunction;
    pthread_mutex_unlock(&sim.mutex);
}

/* The program runs without the controller's diagnosis, display, calibration tables, bursts and
   documentation: these entries answer that it has none. */
SIM_API int16_t isDiagModus(void) {
    return 0;
}

SIM_API void SimDraw(cairo_t* context) {
    (void)context;
}

SIM_API void SimResetSurface(void) {
}

SIM_API void NewScreen(int16_t number, int16_t sizeY, int16_t sizeX, int16_t expBmp, const char* instance,
                       int32_t reserved) {
    (void)number;
    (void)sizeY;
    (void)sizeX;
    (void)expBmp;
    (void)instance;
    (void)reserved;
}

SIM_API void SimExecCFunc(uint8_t function) {
    (void)function;
}

SIM_API void SimGetKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                           int16_t* fourth) {
    const long none[4] = {0, 0, 0, 0};
    (void)kind;
    (void)element;
    fillFour(first, second, third, fourth, none);
}

SIM_API void SimGetPhysWert(int16_t kind, const char* element, int32_t* value) {
    (void)kind;
    (void)element;
    if (value) {
        *value = 0;
    }
}

/* A calibration block is 104 bytes. */
SIM_API int16_t SimGetKaliData(int16_t kind, const char* element, uint8_t* data) {
    (void)kind;
    (void)element;
    if (data) {
        memset(data, 0, 104);
    }
    return 0;
}

SIM_API void SimSetKaliData(int16_t kind, const char* element, uint8_t* data) {
    (void)kind;
    (void)element;
    (void)data;
}

SIM_API int64_t SimGetBurstGraTime(void) {
    return 0;
}

SIM_API int64_t SimGetBurstTime(void) {
    return 0;
}

SIM_API void SimGetBurstRate(void) {
}

SIM_API void SimGetBurstConfig(void** config) {
    if (config) {
        *config = NULL;
    }
}

SIM_API void Sim_UninstallApiDll(void) {
}

/* The documentation tables the model's lines made, in the order of their first lines: one for each
   surface of a definition, keeping the element list of its first line. A table's handle is its
   place plus one, so that it is never 0. */
struct SimDocTable {
    char* definition;
    int32_t surface;
    char* elements;
};

static struct {
    pthread_mutex_t mutex;
    struct SimDocTable* tables;
    int32_t count;
    int32_t room;
} simDoc = {PTHREAD_MUTEX_INITIALIZER, NULL, 0, 0};

static char* copyText(const char* text) {
    const size_t length = strlen(text) + 1;
    char* copy = (char*)malloc(length);
    if (copy) {
        memcpy(copy, text, length);
    }
    return copy;
}

static void __attribute__((destructor)) forgetDocTables(void) {
    int32_t i;
    for (i = 0; i < simDoc.count; ++i) {
        free(simDoc.tables[i].definition);
        free(simDoc.tables[i].elements);
    }
    free(simDoc.tables);
    simDoc.tables = NULL;
    simDoc.count = 0;
    simDoc.room = 0;
}

/* The table of the line's surface; a new one keeps the line's element list. 0 only when there is
   no room for a new table: the surface then has none. */
static int32_t docTableOf(const char* definition, int32_t surface, const char* elements) {
    int32_t i;
    struct SimDocTable* table;
    for (i = 0; i < simDoc.count; ++i) {
        if (simDoc.tables[i].surface == surface && strcmp(simDoc.tables[i].definition, definition) == 0) {
            return i + 1;
        }
    }
    if (simDoc.count == simDoc.room) {
        const int32_t room = simDoc.room > 0 ? 2 * simDoc.room : 8;
        struct SimDocTable* grown = (struct SimDocTable*)realloc(simDoc.tables, (size_t)room * sizeof *grown);
        if (!grown) {
            return 0;
        }
        simDoc.tables = grown;
        simDoc.room = room;
    }
    table = &simDoc.tables[simDoc.count];
    table->definition = copyText(definition);
    table->elements = copyText(elements);
    table->surface = surface;
    if (!table->definition || !table->elements) {
        free(table->definition);
        free(table->elements);
        return 0;
    }
    return ++simDoc.count;
}

SIM_API int32_t AddDokTabLine(const char* definition, int32_t surface, uint16_t page, uint16_t html,
                              const char16_t* heading, const int16_t* numbers, const char* elements) {
    int32_t handle;
    (void)page;
    (void)html;
    (void)heading;
    (void)numbers;
    pthread_mutex_lock(&simDoc.mutex);
    handle = docTableOf(definition ? definition : "", surface, elements ? elements : "");
    pthread_mutex_unlock(&simDoc.mutex);
    return handle;
}

/* A table's element list as its first line gave it, cut to the buffer; a handle of no table names
   none (one blank). */
SIM_API void SIM_GetDtElements(void* table, char* text, int32_t capacity) {
    const intptr_t handle = (intptr_t)table;
    const char* list = " ";
    size_t length;
    if (!text || capacity <= 0) {
        return;
    }
    pthread_mutex_lock(&simDoc.mutex);
    if (handle >= 1 && handle <= simDoc.count) {
        list = simDoc.tables[handle - 1].elements;
    }
    length = strlen(list);
    if (length > (size_t)capacity - 1) {
        length = (size_t)capacity - 1;
    }
    memcpy(text, list, length);
    text[length] = '\0';
    pthread_mutex_unlock(&simDoc.mutex);
}

SIM_API void SIM_GetDtLine(void* table, int32_t* line, char* first, char* second, char* third, int32_t capacity) {
    (void)table;
    (void)line;
    if (capacity > 0) {
        if (first) {
            first[0] = '\0';
        }
        if (second) {
            second[0] = '\0';
        }
        if (third) {
            third[0] = '\0';
        }
    }
}

SIM_API void VererbeDokTab(const char* derived, const char* base) {
    (void)derived;
    (void)base;
}

SIM_API void AddModToDef(const char* definition, const char16_t* instance, uint16_t flags) {
    (void)definition;
    (void)instance;
    (void)flags;
}

SIM_API void AddDokTabInstanceNr(const char* definition, uint16_t count) {
    (void)definition;
    (void)count;
}

SIM_API void html_sim(int32_t language) {
    (void)language;
}

/* Every entry point has the type the main program binds it with. */
#define SIM_ENTRY_ADDRESS(name, type) name,
SIM_API const SimDllEntries simEntryPoints = {SIM_DLL_ENTRIES(SIM_ENTRY_ADDRESS)};
#undef SIM_ENTRY_ADDRESS
)FRAME";

// The kind of a task by its name: the run-time's INIT and PARAMUPD, the permanent task, and any
// other task the model names, which runs at the inter-task rate.
std::string_view kindOf(const std::string& task) {
    // The comparison is exact and minds letter case, so "Init" would count as an ordinary
    // inter-task task. The name alone decides when a task runs; its place in the list decides only
    // the order among tasks of the same kind. On a first start the generated program runs the
    // kinds in this order: INIT, then PARAMUPD, then PERM, and the inter-task ones once their
    // period has passed.
    if (task == "INIT") {
        // Run by startProgram, after loadImages has copied the initial values and the clock has
        // been written into the clock elements, so INIT finds both in place. The clock is written
        // once more after it, which replaces whatever INIT leaves in those elements. simReset
        // calls startProgram too, so INIT can run several times while the library is loaded and
        // must not count on running once.
        return "simAtStart";
    }
    // The parameter update has its own kind because it depends on an event, not on time: a flag in
    // the frame's state asks for it, and no period is counted.
    if (task == "PARAMUPD") {
        // runPeriod tests the parametersChanged flag before it runs the permanent task, so the
        // permanent task of that period already works with the updated parameters. Several changes
        // between two periods lead to a single run, as the flag is cleared once. startProgram sets
        // the flag, which makes the first period after each start or reset run this kind even when
        // nobody changed a parameter. Later a value written to area 3 or an image given to
        // sendParamData sets it.
        return "simOnParameters";
    }
    // PERM runs in every period. The others run when the time added up from PERM_TASK_RATE reaches
    // INTER_TASK_RATE, and the remainder is carried over: with rates 30 and 100 the first run
    // comes after four periods (120, leaving 20), the next after three more (110, leaving 10) and
    // the third after another three (100, leaving 0), so the average rate holds. Within a period
    // they follow PERM. Time-lapse shortens only the real wait: a period of 10 ms at factor 5
    // takes 2 ms, while the simulated clock still advances by 10 ms.
    return task == "PERM" ? "simPermanent" : "simInterTask";
}

// The text with CR LF line ends, as the other generated sources have them.
std::string withCrLf(std::string_view text) {
    // The result is built in a new string because each line end grows by one character; the fixed
    // texts are views of constant literals and could not be changed in place.
    std::string out;
    // Room for one added character in every 32, a guess at the average line length. Text with
    // shorter lines only makes the string grow again while it is filled; the result is the same,
    // so the figure affects speed alone.
    out.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        // The input must have bare LF line ends: a CR LF passed in would come out as CR CR LF.
        // That is why simulationFrameText converts its own pieces one by one and leaves the banner
        // and the literal "\r\n" outside. Only real line ends match. The \n in a C string of the
        // frame, such as the format of the trace line, is a backslash and a letter inside the raw
        // literal, so it reaches the generated source as written.
        if (c == '\n') {
            out += '\r';
        }
        // Copies the LF as well, after its CR: "a", LF, "b" becomes "a", CR, LF, "b". A text
        // without line ends comes back unchanged, and an empty one stays empty.
        out += c;
    }
    return out;
}

} // namespace

// The order of the result is fixed by C: the includes come first, then the two defines, the task
// types and the open array, the rows, and last the code that uses them all. The task names go into
// the source unescaped, both as a string and as the end of a function name, so each must consist
// of characters valid in a C identifier. The frame does not declare the execute functions itself;
// the headers it includes have to. The text is only returned, and writing it to a file is left to
// the caller.
std::string simulationFrameText(const std::vector<std::string>& tasks, SimulationParamCheck check) {
    // Collects the rows with bare LF ends, like the fixed texts, so that one conversion at the end
    // treats them alike. The list should name at least one task, since standard C does not allow
    // an array of unknown size with an empty initialiser.
    std::string table;
    // The order of the list becomes the order of the array, and two things depend on it. runTasks
    // goes through the array from the front, so tasks of the same kind run in this order within a
    // period. SimGetActTaskState takes the index as its task number, so the first name here is
    // task 0 there. A name listed twice gives two rows, and its function then runs twice each time
    // its kind is due.
    for (const std::string& task : tasks) {
        // For PERM the row reads {"PERM", executePERM, simPermanent, 0, 0, 0, 0}. The values have
        // no field names, so they must keep the order of struct SimTask: name, function, kind,
        // then calls, last, shortest and longest run. A field added to or moved in the struct
        // needs the same change here. The zeros matter for the statistics: while calls is 0,
        // runTasks takes the first measured time as the shortest, where a plain comparison with
        // the initial 0 would keep 0 for good.
        table += "    {\"" + task + "\", execute" + task + ", " + std::string(kindOf(task)) + ", 0, 0, 0, 0},\n";
    }
    // A device id of 7 and a version of 3 give "#define SIM_DEVICE_ID 7u" and "#define
    // SIM_PARAM_VERSION 3u". The generated loadImages stores them at bytes 2 and 4 of the
    // parameter image, after it has copied InitPar there, so they replace what the initial values
    // hold at those places; copying afterwards would undo them. store16 keeps the low 16 bits, so
    // a larger number would arrive cut. As loadImages runs at every start, a reset puts both
    // numbers back as well.
    const std::string head = "\n/* The project's device id and parameter version. */\n#define SIM_DEVICE_ID " +
                             std::to_string(check.deviceId) + "u\n#define SIM_PARAM_VERSION " +
                             std::to_string(check.version) + "u\n";
    // Cuts frameHead at the comment above enum SimTaskKind and sets the defines in between, so
    // that they follow the program's headers and precede the code that uses them. The search text
    // must match that comment letter for letter. If the comment is reworded here or there alone,
    // find returns npos, the first substr yields the whole head and the second throws
    // std::out_of_range. The first match counts, so the same words must not appear earlier in
    // frameHead. The separate "\r\n" leaves a blank line after the defines, and the banner goes in
    // as writeBanner gives it.
    return writeBanner() + withCrLf(frameHead.substr(0, frameHead.find("/* What a task runs for"))) + withCrLf(head) +
           "\r\n" + withCrLf(frameHead.substr(frameHead.find("/* What a task runs for"))) + withCrLf(table) +
           withCrLf(frameBody);
}
