// Our declarations of the CLAP 1.2.0 C ABI: only what the plug-in wrapper and
// the test host use. Plain C layout; the static_asserts below pin the x86-64
// offsets and sizes that hosts rely on.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

//------------------------------------------------------------------------------
// Basics
typedef uint32_t clap_id;
// The largest 32-bit value is the reserved one, so 0 is an ordinary id. An id field that was
// merely zeroed therefore names id 0; "no id" has to be stored explicitly.
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

// Both sizes are array bounds inside structs that cross the ABI, so changing one moves the fields
// behind the array. The terminating NUL counts towards the size: a name field holds at most 255
// bytes of text.
enum { CLAP_NAME_SIZE = 256, CLAP_PATH_SIZE = 1024 };

// Three 32-bit fields make 12 bytes. Where a pointer follows this struct, as in the descriptor,
// host and entry, x86-64 adds 4 bytes of padding and the pointer starts at 16.
typedef struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

// A braced list, not an expression: it can initialise a clap_version_t in the order major, minor,
// revision, but it can't stand as an operand in a comparison.
#define CLAP_VERSION_INIT                                                                                              \
    {                                                                                                                  \
        1u, 2u, 0u                                                                                                     \
    }

// Beat and second positions are fixed-point numbers with 31 fractional bits, so 1.5 beats is
// stored as 3221225472. Convert by dividing as double; an integer division would drop the
// fraction.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
// The LL suffix is needed, since 2147483648 doesn't fit a 32-bit signed int.
static const int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
static const int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

//------------------------------------------------------------------------------
// Descriptor, plug-in, host
typedef struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // There is no count field. A reader walks the pointers until it meets a null pointer, so an
    // empty list is still an array with one null element.
    const char* const* features; // NULL-terminated
} clap_plugin_descriptor_t;

// Declared ahead because the process callback below takes a pointer to it, while its full
// definition depends on event types that come later. An incomplete type is enough for a pointer
// parameter.
struct clap_process;

// One table per plug-in instance. The host drives it in nested pairs: init, activate,
// start_processing, process calls, stop_processing, deactivate, destroy. Members are found by
// position, so inserting or reordering one makes a host call the wrong function.
typedef struct clap_plugin {
    const clap_plugin_descriptor_t* desc;
    // C callbacks have no "this"; each receives the clap_plugin pointer, and an implementation
    // gets back to its own object through this field.
    void* plugin_data;
    bool (*init)(const struct clap_plugin* plugin);
    void (*destroy)(const struct clap_plugin* plugin);
    // Block lengths stay between the two frame counts until deactivate, so buffers can be sized
    // here for max_frames_count instead of being allocated during process.
    bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const struct clap_plugin* plugin);
    bool (*start_processing)(const struct clap_plugin* plugin);
    void (*stop_processing)(const struct clap_plugin* plugin);
    void (*reset)(const struct clap_plugin* plugin);
    // Returns one of the CLAP_PROCESS_* values. The clap_process_status typedef appears further
    // down and is the same int32_t, so the signatures agree.
    int32_t (*process)(const struct clap_plugin* plugin, const struct clap_process* process);
    // The id string alone tells which struct the untyped result points to, and the caller casts
    // accordingly. Returning the wrong table for an id compiles without a warning. Null means the
    // extension isn't offered.
    const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
    // The host's answer to clap_host::request_callback, which lets work asked for on another
    // thread run on the main thread.
    void (*on_main_thread)(const struct clap_plugin* plugin);
} clap_plugin_t;

// The mirror of clap_plugin: the plug-in calls these and passes the same host pointer back,
// because the host finds its own object through host_data. Optional services are fetched by id
// through get_extension and can be absent.
typedef struct clap_host {
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
    // The three requests are asynchronous. They ask the host for a later restart, process or
    // on_main_thread call and give no result to wait for.
    void (*request_restart)(const struct clap_host* host);
    void (*request_process)(const struct clap_host* host);
    void (*request_callback)(const struct clap_host* host);
} clap_host_t;

//------------------------------------------------------------------------------
// Entry and factory
typedef struct clap_plugin_entry {
    // The library's exported entry starts with the version so a host can judge compatibility
    // before it calls the functions behind it.
    clap_version_t clap_version;
    bool (*init)(const char* plugin_path);
    void (*deinit)(void);
    // Like get_extension, this returns an untyped pointer whose real type follows from the id; for
    // CLAP_PLUGIN_FACTORY_ID it is a clap_plugin_factory_t.
    const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry_t;

// The ids in this header are static arrays, so each translation unit has its own copy and host and
// plug-in have different addresses for the same text. Compare the characters, as with strcmp,
// never the pointers.
static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

typedef struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
    // Valid indexes run from 0 to get_plugin_count() - 1. The index serves enumeration;
    // create_plugin selects by the descriptor's id string instead.
    const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory, uint32_t index);
    const clap_plugin_t* (*create_plugin)(const struct clap_plugin_factory* factory, const clap_host_t* host,
                                          const char* plugin_id);
} clap_plugin_factory_t;

//------------------------------------------------------------------------------
// Events
enum { CLAP_CORE_EVENT_SPACE_ID = 0 };

// Bits for clap_event_header::flags, to be combined with | and tested with &.
enum {
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1,
};

// Consecutive numbers, not bits, so compare them with ==. They have this meaning only when
// space_id is CLAP_CORE_EVENT_SPACE_ID. Since NOTE_ON is 0, a zeroed header already reads as a
// core note-on, and type must be set explicitly for other events.
enum {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// The common prefix of the event structs. A reader checks space_id and type before casting to the
// larger struct, and size lets it copy or skip an event whose type it doesn't know.
typedef struct clap_event_header {
    uint32_t size; // size of the whole event, header included
    uint32_t time; // sample offset within the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

// The fields up to key end at byte 26, so 6 bytes of padding precede the 8-byte velocity at 32.
// The id and address fields are signed so that -1 can mean "any".
typedef struct clap_event_note {
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
} clap_event_note_t;

typedef struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    // The pointer the plug-in published in clap_param_info::cookie, sent back to save a lookup. It
    // can be null, as in clapParamValueEvent below, so a receiver still needs a way to find the
    // parameter by param_id.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;

// Has the same layout as clap_event_param_value, with amount where value would be. Reading one as
// the other would give a plausible number, so header.type must decide: amount is an offset added
// to the parameter's value, not a replacement.
typedef struct clap_event_param_mod {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
} clap_event_param_mod_t;

// Carries no value; begin and end differ only in header.type and bracket the value events of one
// user adjustment.
typedef struct clap_event_param_gesture {
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

// These go into clap_event_transport::flags. The HAS bits say which fields carry data: with
// HAS_TEMPO clear, for example, tempo must not be used, whatever number it holds.
enum {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
};

typedef struct clap_event_transport {
    clap_event_header_t header;
    // Separate from header.flags, which holds CLAP_EVENT_* bits. Both sets start at bit 0, so
    // testing the wrong field compiles and gives a wrong answer.
    uint32_t flags;
    // Beat and second fields use the fixed-point scale above, while tempo is a plain double.
    // Divide by CLAP_BEATTIME_FACTOR or CLAP_SECTIME_FACTOR before combining them with it.
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;     // bpm
    double tempo_inc; // per sample
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;

// The payload ends at byte 21 and the struct is padded to 24, so header.size counts three bytes
// that aren't MIDI data.
typedef struct clap_event_midi {
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi_t;

// A pull interface: call size once, then get for indexes below it. Events are ordered by
// header.time, which lets a processor split a block at each event in a single pass.
typedef struct clap_input_events {
    void* ctx;
    uint32_t (*size)(const struct clap_input_events* list);
    const clap_event_header_t* (*get)(const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events {
    void* ctx;
    // False means the event was not queued, so a caller that has to deliver it must keep it and
    // try again later.
    bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

//------------------------------------------------------------------------------
// Process
enum {
    // Error is 0, so a zero-initialised status reports failure; success has to be returned
    // explicitly.
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};
typedef int32_t clap_process_status;

// data32 and data64 are arrays of channel pointers, indexed as data32[channel][frame]; the one
// matching the sample format in use is filled in.
typedef struct clap_audio_buffer {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // One bit per channel, lowest bit first: binary 10 says channel 1 holds the same value
    // throughout the block. It is a hint, and the samples are still expected to be in the buffer.
    uint64_t constant_mask;
} clap_audio_buffer_t;

typedef struct clap_process {
    int64_t steady_time; // -1 when unknown
    uint32_t frames_count;
    const clap_event_transport_t* transport; // NULL when the host has none
    // The const covers the buffer struct but not the samples behind float**, so the compiler won't
    // object to writing into an input.
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    // These count ports, not channels: one stereo input is a count of 1 whose buffer has
    // channel_count 2.
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

//------------------------------------------------------------------------------
// Streams: reads and writes may be partial; 0 is the end of the stream, -1 an error.
typedef struct clap_istream {
    void* ctx;
    // Repeat until 0 is returned: a 10-byte state may arrive as 4 bytes, then 6, then 0. The
    // result is signed while size is unsigned, so test for a negative value before using it as a
    // length.
    int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream {
    void* ctx;
    // Advance by the returned count and write the remainder again; treating a short write as
    // complete would truncate the data.
    int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

//------------------------------------------------------------------------------
// Extension: state
static const char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state {
    bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    // The bool is how a plug-in tells the host that a state was refused, which makes a checked
    // result from the processor useful here.
    bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state {
    void (*mark_dirty)(const clap_host_t* host);
} clap_host_state_t;

//------------------------------------------------------------------------------
// Extension: render
static const char CLAP_EXT_RENDER[] = "clap.render";
enum { CLAP_RENDER_REALTIME = 0, CLAP_RENDER_OFFLINE = 1 };
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
    bool (*has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool (*set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

//------------------------------------------------------------------------------
// Extension: track-info (promoted in 1.2 with a versioned id; hosts may still ask for the draft id)
static const char CLAP_EXT_TRACK_INFO[] = "clap.track-info/1";
// A query for either id can be answered with the same clap_plugin_track_info table, so lookups
// have to compare against both strings.
static const char CLAP_EXT_TRACK_INFO_COMPAT[] = "clap.track-info.draft/1";

// The HAS bits say which fields of clap_track_info were filled in; the IS_FOR bits describe the
// track itself.
enum {
    CLAP_TRACK_INFO_HAS_TRACK_NAME = 1 << 0,
    CLAP_TRACK_INFO_HAS_TRACK_COLOR = 1 << 1,
    CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL = 1 << 2,
    CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = 1 << 3,
    CLAP_TRACK_INFO_IS_FOR_BUS = 1 << 4,
    CLAP_TRACK_INFO_IS_FOR_MASTER = 1 << 5,
};

// Alpha is the first byte in memory. Loaded as one 32-bit word on a little-endian machine, it
// lands in the lowest byte, so convert field by field.
typedef struct clap_color {
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} clap_color_t;

typedef struct clap_track_info {
    uint64_t flags;
    char name[CLAP_NAME_SIZE];
    clap_color_t color;
    int32_t audio_channel_count;
    const char* audio_port_type;
} clap_track_info_t;

typedef struct clap_plugin_track_info {
    // Carries no data: the plug-in learns the new values by calling clap_host_track_info::get.
    void (*changed)(const clap_plugin_t* plugin);
} clap_plugin_track_info_t;

typedef struct clap_host_track_info {
    bool (*get)(const clap_host_t* host, clap_track_info_t* info);
} clap_host_track_info_t;

//------------------------------------------------------------------------------
// Extension: latency
static const char CLAP_EXT_LATENCY[] = "clap.latency";

typedef struct clap_plugin_latency {
    // Counted in samples. When it changes while active, the plug-in asks for a restart and reports
    // the change to the host during activation.
    uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_host_latency {
    void (*changed)(const clap_host_t* host);
} clap_host_latency_t;

//------------------------------------------------------------------------------
// Extension: audio-ports
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_PORT_MONO[] = "mono";
static const char CLAP_PORT_STEREO[] = "stereo";

enum {
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

typedef struct clap_audio_port_info {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // A zeroed struct would claim a pairing with port id 0, so a port without a pair must set this
    // field itself.
    clap_id in_place_pair; // CLAP_INVALID_ID when none
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports {
    // Inputs and outputs are numbered separately, each from 0, so an index means nothing without
    // is_input.
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

enum {
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5,
};

typedef struct clap_host_audio_ports {
    // Asks about one flag, whereas rescan takes several combined with |.
    bool (*is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
    void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_audio_ports_t;

//------------------------------------------------------------------------------
// Extension: audio-ports-activation (promoted in 1.2 with a versioned id; hosts may still ask
// for the draft id, which has the same interface)
static const char CLAP_EXT_AUDIO_PORTS_ACTIVATION[] = "clap.audio-ports-activation/2";
// The draft suffix is formed differently from the one in the track-info id, so no common rule
// turns a final id into its draft; both have to be spelled out.
static const char CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT[] = "clap.audio-ports-activation/draft-2";

typedef struct clap_plugin_audio_ports_activation {
    // Decides when set_active may be called: true allows it from the audio thread during
    // processing, false restricts it to the deactivated plug-in.
    bool (*can_activate_while_processing)(const clap_plugin_t* plugin);
    bool (*set_active)(const clap_plugin_t* plugin, bool is_input, uint32_t port_index, bool is_active,
                       uint32_t sample_size);
} clap_plugin_audio_ports_activation_t;

//------------------------------------------------------------------------------
// Extension: params
static const char CLAP_EXT_PARAMS[] = "clap.params";

enum {
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    // Bit 16 doesn't fit in 16 bits, so flags must stay in the 32-bit clap_param_info_flags.
    CLAP_PARAM_IS_ENUM = 1 << 16,
};
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info {
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin_t* plugin);
    // Takes a position from 0 to count() - 1, while the value and text functions take the id found
    // in param_info. Mixing them up compiles, because both are uint32_t.
    bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // The capacity is in bytes and includes the terminating NUL: a capacity of 8 leaves room for 7
    // bytes of text.
    bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                          uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                          double* out_value);
    // Exchanges parameter events without audio, using the same list types as process. It doesn't
    // run concurrently with process, so both can share the event-handling code.
    void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
} clap_plugin_params_t;

enum {
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,
};
typedef uint32_t clap_param_rescan_flags;

enum {
    // A bit of its own, not the union of the others: automations and modulations together are 6,
    // while this is 1. A receiver has to test for it separately.
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
};
typedef uint32_t clap_param_clear_flags;

typedef struct clap_host_params {
    void (*rescan)(const clap_host_t* host, clap_param_rescan_flags flags);
    void (*clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
    void (*request_flush)(const clap_host_t* host);
} clap_host_params_t;

//------------------------------------------------------------------------------
// Extension: note-ports
static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

typedef struct clap_note_port_info {
    clap_id id;
    // A mask of accepted dialects, whereas preferred_dialect names a single one of them.
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports {
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

//------------------------------------------------------------------------------
// Extension: timer-support
static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

typedef struct clap_plugin_timer_support {
    void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support {
    // The host chooses the id and stores it in timer_id. Keep it after a true result: on_timer is
    // given the same id, and unregister_timer needs it.
    bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

//------------------------------------------------------------------------------
// Extension: posix-fd-support
static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum {
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support {
    void (*on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support {
    bool (*register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    // Changes the watched conditions of a descriptor that is already registered, with no need to
    // unregister it first.
    bool (*modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*unregister_fd)(const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

//------------------------------------------------------------------------------
// Extension: gui
static const char CLAP_EXT_GUI[] = "clap.gui";
static const char CLAP_WINDOW_API_WIN32[] = "win32";
static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
static const char CLAP_WINDOW_API_X11[] = "x11";
static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

// The api string tells which union member to read. The members share storage, and the pointers
// keep the union 8 bytes wide on x86-64 even where unsigned long has 4.
typedef struct clap_window {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
} clap_window_t;

// Three one-byte bools and one padding byte precede the ratio. The ratio is a pair such as 16 and
// 9, and it matters only when preserve_aspect_ratio is set.
typedef struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

typedef struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    // Hands back a pointer to a string, not a copy into a caller's buffer, so it must refer to
    // storage that outlives the call, such as the constants above.
    bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin_t* plugin);
    bool (*set_scale)(const clap_plugin_t* plugin, double scale);
    bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin_t* plugin);
    bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Width and height are both input and output: the host passes a wanted size, the plug-in
    // replaces it with one it can show, and set_size then receives the result.
    bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    // Embeds the view in a host window. A floating window uses set_transient instead, so the
    // choice follows is_floating from create.
    bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool (*show)(const clap_plugin_t* plugin);
    bool (*hide)(const clap_plugin_t* plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host_t* host);
    bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host_t* host);
    bool (*request_hide)(const clap_host_t* host);
    // With was_destroyed true the window is already gone, and the host still calls the plug-in's
    // gui destroy to finish the teardown.
    void (*closed)(const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;

//------------------------------------------------------------------------------
// Extension: tail
static const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail {
    // Counted in samples. Test for the infinite value before any arithmetic: adding 1 to it wraps
    // to 0.
    uint32_t (*get)(const clap_plugin_t* plugin); // UINT32_MAX: infinite
} clap_plugin_tail_t;

typedef struct clap_host_tail {
    void (*changed)(const clap_host_t* host);
} clap_host_tail_t;

//------------------------------------------------------------------------------
// Host extensions: thread-check, log
static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

// Both functions judge the calling thread, so the answer can't be cached and reused on another
// one.
typedef struct clap_host_thread_check {
    bool (*is_main_thread)(const clap_host_t* host);
    bool (*is_audio_thread)(const clap_host_t* host);
} clap_host_thread_check_t;

static const char CLAP_EXT_LOG[] = "clap.log";

enum {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t clap_log_severity;

typedef struct clap_host_log {
    // Takes a finished string with no format arguments, so numbers have to be formatted into msg
    // beforehand.
    void (*log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;

} // extern "C"

//------------------------------------------------------------------------------
// Layout facts (x86-64) that a hand-written CLAP layer must hold.
#if defined(__x86_64__) || defined(_M_X64)
static_assert(sizeof(clap_version_t) == 12, "clap_version");
static_assert(offsetof(clap_plugin_descriptor_t, id) == 16, "descriptor id");
// Eight pointers from id to description fill bytes 16 to 79.
static_assert(offsetof(clap_plugin_descriptor_t, features) == 80, "descriptor features");
static_assert(sizeof(clap_plugin_descriptor_t) == 88, "descriptor size");
static_assert(sizeof(clap_plugin_entry_t) == 40, "entry size");
static_assert(sizeof(clap_plugin_t) == 96, "plugin size");
static_assert(offsetof(clap_plugin_t, on_main_thread) == 88, "plugin on_main_thread");
static_assert(sizeof(clap_host_t) == 88, "host size");
static_assert(offsetof(clap_host_t, host_data) == 16, "host data");
static_assert(offsetof(clap_host_t, request_callback) == 80, "host request_callback");
static_assert(sizeof(clap_plugin_factory_t) == 24, "factory size");
static_assert(sizeof(clap_process_t) == 64, "process size");
static_assert(offsetof(clap_process_t, transport) == 16, "process transport");
static_assert(offsetof(clap_process_t, audio_inputs_count) == 40, "process input count");
static_assert(offsetof(clap_process_t, in_events) == 48, "process in_events");
static_assert(sizeof(clap_audio_buffer_t) == 32, "audio buffer size");
static_assert(offsetof(clap_audio_buffer_t, channel_count) == 16, "audio buffer channels");
static_assert(offsetof(clap_audio_buffer_t, constant_mask) == 24, "audio buffer constant mask");
static_assert(sizeof(clap_event_header_t) == 16, "event header");
// Offsets are checked one by one here because a size check alone would miss two swapped fields of
// equal width. The gaps are padding: 4 bytes before cookie and 6 before value.
static_assert(offsetof(clap_event_param_value_t, param_id) == 16, "param value id");
static_assert(offsetof(clap_event_param_value_t, cookie) == 24, "param value cookie");
static_assert(offsetof(clap_event_param_value_t, note_id) == 32, "param value note id");
static_assert(offsetof(clap_event_param_value_t, port_index) == 36, "param value port");
static_assert(offsetof(clap_event_param_value_t, channel) == 38, "param value channel");
static_assert(offsetof(clap_event_param_value_t, key) == 40, "param value key");
static_assert(offsetof(clap_event_param_value_t, value) == 48, "param value value");
static_assert(sizeof(clap_event_param_value_t) == 56, "param value size");
static_assert(sizeof(clap_event_param_mod_t) == 56, "param mod size");
static_assert(sizeof(clap_event_param_gesture_t) == 20, "param gesture size");
static_assert(offsetof(clap_event_transport_t, flags) == 16, "transport flags");
static_assert(offsetof(clap_event_transport_t, song_pos_beats) == 24, "transport beats");
static_assert(offsetof(clap_event_transport_t, tempo) == 40, "transport tempo");
// Eight 8-byte fields from song_pos_beats at 24 fill the space up to 88.
static_assert(offsetof(clap_event_transport_t, bar_start) == 88, "transport bar start");
static_assert(offsetof(clap_event_transport_t, bar_number) == 96, "transport bar number");
static_assert(offsetof(clap_event_transport_t, tsig_num) == 100, "transport tsig");
static_assert(sizeof(clap_event_transport_t) == 104, "transport size");
static_assert(offsetof(clap_event_note_t, velocity) == 32, "note velocity");
static_assert(sizeof(clap_event_note_t) == 40, "note size");
static_assert(offsetof(clap_event_midi_t, data) == 18, "midi data");
static_assert(sizeof(clap_event_midi_t) == 24, "midi size");
static_assert(offsetof(clap_param_info_t, cookie) == 8, "param info cookie");
static_assert(offsetof(clap_param_info_t, name) == 16, "param info name");
static_assert(offsetof(clap_param_info_t, module) == 272, "param info module");
// Module starts at 272 and takes 1024 bytes, which gives 1296, already a multiple of 8, so no
// padding is needed.
static_assert(offsetof(clap_param_info_t, min_value) == 1296, "param info min");
static_assert(offsetof(clap_param_info_t, max_value) == 1304, "param info max");
static_assert(offsetof(clap_param_info_t, default_value) == 1312, "param info default");
static_assert(sizeof(clap_param_info_t) == 1320, "param info size");
static_assert(offsetof(clap_audio_port_info_t, name) == 4, "audio port name");
static_assert(offsetof(clap_audio_port_info_t, flags) == 260, "audio port flags");
static_assert(offsetof(clap_audio_port_info_t, channel_count) == 264, "audio port channels");
// channel_count ends at 268, and the pointer is aligned up to 272.
static_assert(offsetof(clap_audio_port_info_t, port_type) == 272, "audio port type");
static_assert(offsetof(clap_audio_port_info_t, in_place_pair) == 280, "audio port in-place pair");
static_assert(sizeof(clap_audio_port_info_t) == 288, "audio port info size");
static_assert(offsetof(clap_note_port_info_t, name) == 12, "note port name");
// With 4-byte alignment throughout, the size is exactly 12 + 256, with no tail padding.
static_assert(sizeof(clap_note_port_info_t) == 268, "note port info size");
static_assert(offsetof(clap_track_info_t, name) == 8, "track info name");
static_assert(offsetof(clap_track_info_t, color) == 264, "track info color");
static_assert(offsetof(clap_track_info_t, audio_port_type) == 272, "track info port type");
static_assert(sizeof(clap_track_info_t) == 280, "track info size");
static_assert(sizeof(clap_window_t) == 16, "window size");
static_assert(sizeof(clap_gui_resize_hints_t) == 12, "resize hints size");
// Fifteen callbacks. This catches an added or lost entry but not two in the wrong order.
static_assert(sizeof(clap_plugin_gui_t) == 15 * sizeof(void*), "gui size");
static_assert(sizeof(clap_plugin_params_t) == 6 * sizeof(void*), "params size");
#endif

// A parameter value event that applies to every note, port, channel and key.
inline clap_event_param_value_t clapParamValueEvent(clap_id id, double value, uint32_t time) noexcept
{
    clap_event_param_value_t e{};
    // The size is that of the full event, 56 on x86-64, not of the header. A reader relying on it
    // would otherwise lose the value when copying.
    e.header = {sizeof(e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = id;
    e.cookie = nullptr;
    // The braces above left these four fields at 0, which would address note, port, channel and
    // key 0, so each needs its -1.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    // Stored as given, without clamping; keeping it between the parameter's min_value and
    // max_value is up to the caller.
    e.value = value;
    // Returned by value, so the caller owns the event and must keep it alive while an event list
    // points to its header.
    return e;
}
