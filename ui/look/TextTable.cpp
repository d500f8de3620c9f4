/*
 * Holds the editor's wording in Spanish and English and copies one of the two into a single shared
 * table. A constant list pairs each member of TextTable with its two literals, and selectLanguage
 * walks that list, decodes the literal of the chosen language and assigns it to the member.
 * Readers go through texts, which hands out the same table by const reference, so the language has
 * to be selected before the first text is shown, and a component keeping a copy of a text must
 * fetch it again after a switch. Compile-time checks tie list, struct and textSlotCount together.
 */
#include "look/TextTable.h"

namespace Tarvel::Look {
namespace {

// The Spanish texts hold characters beyond ASCII; every text is kept as UTF-8
// and read as such, so they show the same on every platform.
struct TextRow {
    // A pointer to member says which TextTable member the row fills without being tied to one
    // table. Because the row names its target, its place in the list has no meaning: the menuCopy
    // row could stand first and would still fill menuCopy.
    juce::String TextTable::*slot;
    // English stands before Spanish although the Language enum counts spanish as 0 and english as
    // 1, so a language's number is not its column. Both columns have the same type, and a row with
    // the two swapped would still compile.
    const char* english;
    const char* spanish;
};

// Adding a text takes three edits that belong together: a String member in TextTable, a row here
// and one more in textSlotCount. Long texts are split into adjacent literals that the compiler
// joins as they stand, so the blank at the end of a piece, as in "intensity " before "gradually",
// is what keeps two words apart. A u8 literal can initialise a const char pointer before C++20,
// where its type becomes char8_t. The two language names are the same in both columns, so each
// stays in its own language.
const TextRow rows[] = {
    {&TextTable::helpIntensity,
     u8"INTENSITY: Adjusts the intensity or depth of the tremolo. When it's amplitude tremolo, exceeding 75% intensity "
     u8"gradually transforms the waveform from sinusoidal to square.",
     u8"INTENSITY: Ajusta la intensidad o profundidad del tremolo. Cuando es tremolo de amplitud, al superar el 75% de "
     u8"la intensidad la forma de onda se transforma gradualmente de sinusoidal a cuadrada."},
    {&TextTable::helpSpeed,
     u8"SPEED: Adjusts the speed of the tremolo. When the sync option is TAP or DAW, it adjusts the subdivision.",
     u8"SPEED: Ajusta la velocidad del tremolo. Cuando la opción de sincronización es TAP o DAW, ajusta la "
     u8"subdivisión."},
    {&TextTable::helpVolume, u8"VOLUME: Adjusts the volume of the tremolo. At halfway, it's 0dB, and at maximum, +6dB.",
     u8"VOLUME: Ajusta el volumen del tremolo. A mitad de recorrido es 0dB, y al máximo, +6dB."},
    {&TextTable::helpDwell, u8"DWELL: Adjusts the reverb decay time.",
     u8"DWELL: Ajusta el tiempo de decaimiento de la reverb."},
    {&TextTable::helpReverb, u8"REVERB: Adjusts the reverb volume.", u8"REVERB: Ajusta el volumen de la reverb."},
    {&TextTable::helpTremoloBypass, u8"TREMOLO BYPASS: Turns the tremolo effect on and off.",
     u8"TREMOLO BYPASS: Enciende y apaga el efecto de tremolo."},
    {&TextTable::helpReverbBypass, u8"REVERB BYPASS: Turns the reverb effect on and off.",
     u8"REVERB BYPASS: Enciende y apaga el efecto de reverb."},
    {&TextTable::helpTremoloMode,
     u8"TREMOLO MODE: Toggles between two tremolo modes. Up is HARMONIC tremolo, and down is CLASSIC or amplitude "
     u8"tremolo.",
     u8"TREMOLO MODE: Alterna entre dos modos de tremolo. Arriba es tremolo ARMÓNICO, y abajo es tremolo CLÁSICO o de "
     u8"amplitud."},
    {&TextTable::helpReverbMode,
     u8"REVERB MODE: Toggles between two reverb modes. Up is bright reverb, and down is dark.",
     u8"REVERB MODE: Alterna entre dos modos de reverb. Arriba es reverb brillante, y abajo es oscura."},
    {&TextTable::helpTap, u8"TAP: Adjusts the tempo by repeatedly clicking this control.",
     u8"TAP: Ajusta el tempo haciendo clic repetidamente en este control."},
    {&TextTable::helpSyncMode,
     u8"SYNC MODE: Adjusts the tremolo synchronization modes. In FREE, the speed is adjusted with the speed control. "
     u8"In TAP, the speed is adjusted with the TAP button, and the subdivision with the speed control. In DAW, the "
     u8"speed adjusts to the tempo provided by the DAW, and the subdivision with the speed control.",
     u8"SYNC MODE: Ajusta los modos de sincronización del tremolo. En LIBRE, la velocidad se ajusta con el control de "
     u8"velocidad. En TAP, la velocidad se ajusta con el botón TAP, y la subdivisión con el control de velocidad. En "
     u8"DAW, la velocidad se ajusta al tempo que entrega el DAW, y la subdivisión con el control de velocidad."},
    {&TextTable::helpFxRoute,
     u8"FX ROUTE: Adjusts the signal routing. PARALLEL connects both effects in parallel. T->R connects them in "
     u8"series, first the tremolo and then the reverb. R->T connects them in series, first the reverb and then the "
     u8"tremolo.",
     u8"FX ROUTE: Ajusta el ruteo de la señal. PARALELO conecta ambos efectos en paralelo. T->R los conecta en serie, "
     u8"primero el tremolo y luego la reverb. R->T los conecta en serie, primero la reverb y luego el tremolo."},
    {&TextTable::helpTails,
     u8"TAILS: When activated, turning off the reverb doesn't cut off the sound tail despite the effect being turned "
     u8"off.",
     u8"TAILS: Cuando está activado, apagar la reverb no corta la cola del sonido aunque el efecto quede apagado."},
    {&TextTable::helpDry,
     u8"DRY: Adjusts the level of direct signal for the reverb. In PARALLEL mode with both effects on, this option is "
     u8"disabled as in that case, Dry is the Tremolo.",
     u8"DRY: Ajusta el nivel de señal directa de la reverb. En modo PARALELO con ambos efectos encendidos, esta opción "
     u8"está deshabilitada ya que en ese caso la señal directa es el Tremolo."},
    {&TextTable::helpDrive,
     u8"DRIVE: Adds saturation to the effect. Options 2 and 3 reduce aliasing at the expense of higher CPU "
     u8"consumption. Use it in combination with the gain control.",
     u8"DRIVE: Agrega saturación al efecto. Las opciones 2 y 3 reducen el aliasing a costa de un mayor consumo de CPU. "
     u8"Úselo en combinación con el control de ganancia."},
    {&TextTable::helpGain, u8"GAIN: Adjusts the saturation level. It's only enabled when DRIVE is on.",
     u8"GAIN: Ajusta el nivel de saturación. Solo está habilitado cuando DRIVE está encendido."},
    {&TextTable::helpNoise, u8"NOISE: Adjusts the level of added noise.",
     u8"NOISE: Ajusta el nivel de ruido agregado."},
    {&TextTable::helpChannelMode,
     u8"CHANNEL MODE: Adjusts the signal routing. Mono->Mono processes only the left channel of the effect and sends "
     u8"the same through both outputs. Mono->Stereo takes the signal from the left input and inputs it into both "
     u8"channels, thus obtaining mono input with stereo output. Stereo->Stereo connects both channels independently.",
     u8"CHANNEL MODE: Ajusta el ruteo de la señal. Mono->Mono procesa solo el canal izquierdo del efecto y envía lo "
     u8"mismo por ambas salidas. Mono->Estéreo toma la señal de la entrada izquierda y la ingresa en ambos canales, "
     u8"obteniendo así entrada mono con salida estéreo. Estéreo->Estéreo conecta ambos canales de forma "
     u8"independiente."},
    {&TextTable::helpPhase,
     u8"PHASE: Adjusts the phase of the right channel's LFO, obtaining stereo effects in the tremolo. This function is "
     u8"only enabled in one of the two stereo modes.",
     u8"PHASE: Ajusta la fase del LFO del canal derecho, obteniendo efectos estéreo en el tremolo. Esta función solo "
     u8"está habilitada en uno de los dos modos estéreo."},
    {&TextTable::helpGlobalMode,
     u8"GLOBAL MODE: Adjusts the plugin's operation mode. ORIGINAL is closest to the original pedal, including "
     u8"limitations and imperfections inherent to the hardware. Some functions will be disabled in this mode. EXTENDED "
     u8"includes extended parameters expected in a plugin. All functions are enabled in this mode.",
     u8"GLOBAL MODE: Ajusta el modo de funcionamiento del plugin. ORIGINAL es el más cercano al pedal original, con "
     u8"las limitaciones e imperfecciones propias del hardware. Algunas funciones estarán deshabilitadas en este modo. "
     u8"EXTENDIDO incluye los parámetros extendidos que se esperan de un plugin. Todas las funciones están habilitadas "
     u8"en este modo."},
    {&TextTable::helpPreset,
     u8"PRESET: Select factory presets or manage user presets. Copy and paste settings between instances or with a "
     u8"text editor.",
     u8"PRESET: Seleccione presets de fábrica o administre sus presets de usuario. Copie y pegue ajustes entre "
     u8"instancias o con un editor de texto."},
    {&TextTable::helpPrevious, u8"PREVIOUS: Loads the previous preset from the list.",
     u8"PREVIOUS: Carga el preset anterior de la lista."},
    {&TextTable::helpNext, u8"NEXT: Loads the next preset from the list.",
     u8"NEXT: Carga el preset siguiente de la lista."},
    {&TextTable::helpHelpMenu,
     u8"HELP MENU: Open window help, user manual, change language and color or more information on the plugin.",
     u8"HELP MENU: desde este menu podrá abrir la ventana de ayuda, el manual del usuario, cambio de idioma, color de "
     u8"interfaz o acceder a más información sobre el plugin."},
    {&TextTable::helpClose, u8"CLOSE: Press here to close this window.",
     u8"CLOSE: Presione aquí para cerrar esta ventana."},

    {&TextTable::textHoverHint, u8"HELP: Hover over the controls to display the help.",
     u8"HELP: Mueva el mouse sobre los controles para mostrar la ayuda."},
    {&TextTable::textAboutDescription,
     u8"\nIt's a plugin that digitally replicates the Tarvel reverb-tremolo pedal from Pellister, a digital twin of an "
     u8"analog audio effect. This tool allows you not only to incorporate the characteristic audio of the Tarvel into "
     u8"your productions but also to remotely test the pedal from your home or studio.",
     u8"\nEste es un plugin que replica digitalmente el pedal de reverb-tremolo Tarvel de la marca Pellister, un "
     u8"gemelo digital de un efecto de audio analógico. Esta herramienta permite no solo incorporar el audio "
     u8"característico del Tarvel a tus producciones sino también probar el pedal remotamente desde tu casa o estudio. "
     u8"\n"},
    {&TextTable::textCredits, u8"Credits", u8"Créditos"},
    {&TextTable::textIdea, u8"Idea and concept: Pellister", u8"Idea y concepto: Pellister"},
    {&TextTable::textDevelopment, u8"Hardware and software development: Kovalt",
     u8"Desarrollo de hardware y software: Kovalt"},
    {&TextTable::textLinks, u8"Links", u8"Enlaces"},
    {&TextTable::textLinkManual, u8"Tarvel plugin - User manual", u8"Tarvel plugin - Manual del usuario"},
    {&TextTable::textLinkHardware, u8"Tarvel hardware", u8"Tarvel hardware"},
    {&TextTable::textLinkPellister, u8"Pellister", u8"Pellister"},
    {&TextTable::textLinkKovalt, u8"Kovalt", u8"Kovalt"},
    {&TextTable::textMadeIn, u8"Made in Argentina", u8"Hecho en Argentina"},
    {&TextTable::textPoweredBy, u8"Powered by", u8"Powered by"},
    {&TextTable::textPresetLabel, u8"Preset", u8"Preset"},
    {&TextTable::textModeLabel, u8"Mode", u8"Modo"},
    {&TextTable::textPhaseLabel, u8"Phase", u8"Fase"},
    {&TextTable::textDryLabel, u8"Dry", u8"Dir."},
    {&TextTable::textGainLabel, u8"Gain", u8"Gain"},
    {&TextTable::textNoiseLabel, u8"Noise", u8"Ruido"},

    {&TextTable::menuOpenPresetsFolder, u8"Open presets folder...", u8"Abrir carpeta de presets..."},
    {&TextTable::menuSaveAsDefault, u8"Save as default", u8"Guardar como predeterminado"},
    {&TextTable::menuCopy, u8"Copy", u8"Copiar"},
    {&TextTable::menuPaste, u8"Paste", u8"Pegar"},
    {&TextTable::menuRandomize, u8"Randomize", u8"Aleatorizar"},
    {&TextTable::menuSaveAs, u8"Save as...", u8"Guardar como..."},

    {&TextTable::menuHelpWindow, u8"Help window", u8"Ventada de ayuda"},
    {&TextTable::menuUserManual, u8"User manual", u8"Manual del usuario"},
    {&TextTable::menuLanguage, u8"Language", u8"Idioma"},
    {&TextTable::menuSpanish, u8"Español", u8"Español"},
    {&TextTable::menuEnglish, u8"English", u8"English"},
    {&TextTable::menuColorTheme, u8"Color Theme", u8"Apariencia"},
    {&TextTable::menuPink, u8"Pink", u8"Rosa"},
    {&TextTable::menuBlack, u8"Black", u8"Negro"},
    {&TextTable::menuRed, u8"Red", u8"Rojo"},
    {&TextTable::menuBlue, u8"Blue", u8"Azul"},
    {&TextTable::menuGreen, u8"Green", u8"Verde"},
    {&TextTable::menuAbout, u8"About Tarvel Plugin", u8"Acerca de Tarvel Plugin"},

    {&TextTable::itemOriginal, u8"Original", u8"Original"},
    {&TextTable::itemExtended, u8"Extended", u8"Extendido"},
    {&TextTable::itemFree, u8"Free", u8"Libre"},
    {&TextTable::itemTap, u8"Tap", u8"Tap"},
    {&TextTable::itemDaw, u8"DAW", u8"DAW"},
    {&TextTable::itemParallel, u8"Parallel", u8"Paralelo"},
    {&TextTable::itemTtoR, u8"T->R", u8"T->R"},
    {&TextTable::itemRtoT, u8"R->T", u8"R->T"},
    {&TextTable::itemTailsOff, u8"Tails off", u8"Cola off"},
    {&TextTable::itemTailsOn, u8"Tails on", u8"Cola on"},
    {&TextTable::itemMonoMono, u8"Mono->Mono", u8"Mono->Mono"},
    {&TextTable::itemMonoStereo, u8"Mono->Stereo", u8"Mono->Estéreo"},
    {&TextTable::itemStereoStereo, u8"Stereo->Stereo", u8"Estéreo->Estéreo"},
};

// The array takes its length from its initialisers, so dividing its size by that of one row gives
// the number of rows, 74 here. A row added or removed alone stops the build. The count cannot tell
// which member a row names: 74 rows with one member named twice would pass and leave another
// member empty, so each row needs a member of its own.
static_assert(sizeof(rows) / sizeof(rows[0]) == textSlotCount, "one row per text slot");
// The members are all of type juce::String, so the struct's size is exactly 74 times that of one
// String. A 75th String without a higher textSlotCount fails here; raising the count as well moves
// the failure to the check above until the new row exists.
static_assert(sizeof(TextTable) == textSlotCount * sizeof(juce::String), "one member per text slot");

// The unnamed namespace keeps the writable table private to this source file, where selectLanguage
// is the one function that changes it. Its Strings are assigned in place, so a reference to the
// table stays valid across language switches.
TextTable table;

} // namespace

// Returns the live table, not a snapshot. A kept reference reads the new wording after the next
// selectLanguage, while a juce::String copied from it keeps the old. A raw character pointer into
// a member must not be held across a switch.
const TextTable& texts()
{
    return table;
}

// Compares with spanish only, so 0 picks the Spanish column and 1, 7 or -1 all pick English; an
// unknown setting still gives a full table. Selecting the current language again refills
// everything. Nothing here redraws or informs a component, so refreshing what is on screen is left
// to the caller.
void selectLanguage(int language)
{
    // The expression groups as table.*(row.slot): the row's member pointer is read first, then
    // applied to the table. For the menuCopy row, language 0 assigns Copiar and language 1 assigns
    // Copy. CharPointer_UTF8 is needed because the plain const char constructor of juce::String
    // expects ASCII, and the two bytes of the é in Créditos would not come out as one letter. The
    // Strings change one at a time, so a reader on another thread could meet a half-changed table.
    for (const auto& row : rows)
        table.*row.slot = juce::String(juce::CharPointer_UTF8(language == spanish ? row.spanish : row.english));
}

} // namespace Tarvel::Look
