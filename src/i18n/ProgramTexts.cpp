/*
 * Holds the program's own messages as rows of key, Russian text and English text. The fixed
 * dictionary appends them after its main table, so a key already present there hides the row here.
 */
#include "i18n/Dictionary.h"

// A key must contain no space, because translate() splits at the first one and looks the parts up
// separately. The lookup returns placeholders such as %s and %1 untouched, so both languages of a
// row need the same set: ProgressBlocks has %1 to %4 in each. Letter case in keys does not tell
// rows apart: "Cancel" and "cancel" would be the same key, and the earlier row would win.
const TTranslation ProgramTexts[ProgramTextsSize] = {
    {u"mes_settingsnochange", u"Настройки не изменены, записывать нечего.",
     u"No setting has changed, there is nothing to write."},
    {u"mes_hubaddress",
     u"Адрес BLE датчика %s должен состоять из шестнадцатеричных цифр (пары можно разделять "
     u"пробелами).",
     u"The BLE address of sensor %s must be hexadecimal digits (pairs may be separated by "
     u"spaces)."},
    {u"mes_hubsensortype", u"Выберите тип датчика %s из списка.",
     u"Choose the type of sensor %s from the list."},
    {u"mes_servicemodeon", u"Сервисный режим включён", u"Service mode on"},
    {u"mes_servicemodeoff", u"Сервисный режим выключен", u"Service mode off"},
    {u"mes_out0servicemode", u"OUT0 переключается только в сервисном режиме (Ctrl+Shift+Q).",
     u"OUT0 can only be switched in service mode (Ctrl+Shift+Q)."},
    {u"mes_operationbusy", u"Дождитесь окончания текущей операции.",
     u"Wait until the running operation ends."},
    {u"mes_operationcancelled", u"Операция отменена, ничего не записано.",
     u"The operation was cancelled; nothing was written."},
    {u"mes_operationstopped", u"Связь с устройством прервана, операция остановлена.",
     u"The device went away; the operation was stopped."},
    {u"mes_firmwareempty", u"Файл прошивки пуст.", u"The firmware file is empty."},
    {u"mes_firmwarestopped", u"Устройство перестало запрашивать прошивку, загрузка прервана.",
     u"The device stopped asking for the firmware; the upload was stopped."},
    {u"mes_firmwaresent", u"Прошивка передана устройству.",
     u"The firmware was sent to the device."},
    {u"ProgressBlocks", u"%1 из %2 блоков, %3 в секунду, осталось %4",
     u"%1 of %2 blocks, %3 a second, %4 left"},
    {u"ProgressKilobytes", u"%1 из %2 КБ, %3 КБ/с, осталось %4", u"%1 of %2 KB, %3 KB/s, %4 left"},
    {u"Cancel", u"Отменить", u"Cancel"},
};
