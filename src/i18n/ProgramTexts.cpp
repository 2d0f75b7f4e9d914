#include "i18n/Dictionary.h"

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
};
