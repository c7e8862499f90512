<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AsmViewModel</name>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Opcode</source>
        <translation>Код операции</translation>
    </message>
    <message>
        <source>Arguments</source>
        <translation>Аргументы</translation>
    </message>
</context>
<context>
    <name>ChatAdvancedForm</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Source Port:</source>
        <translation>Порт источника:</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>ПК</translation>
    </message>
    <message>
        <source>Destination Port:</source>
        <translation>Порт назначения:</translation>
    </message>
    <message>
        <source>Treat &apos;message&apos; as hex</source>
        <translation>Сообщение в шестнадцатеричном виде</translation>
    </message>
</context>
<context>
    <name>ConnectionWidget</name>
    <message>
        <source>Device Selection</source>
        <translation>Выбор устройства</translation>
    </message>
    <message>
        <source>Connect under reset</source>
        <translation>Подключаться под сбросом</translation>
    </message>
    <message>
        <source>HID</source>
        <translation>HID</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>Последовательный порт</translation>
    </message>
    <message>
        <source>Remote over TCP</source>
        <translation>Удалённое по TCP</translation>
    </message>
    <message>
        <source>Remote over UDP</source>
        <translation>Удалённое по UDP</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другое</translation>
    </message>
</context>
<context>
    <name>DarkMode</name>
    <message>
        <source>Ignore the system-wide dark theme setting.</source>
        <translation>Не учитывать системную настройку тёмной темы.</translation>
    </message>
</context>
<context>
    <name>DropArea</name>
    <message>
        <source>Drop firmware file&lt;br&gt;here</source>
        <translation>Перетащите сюда&lt;br&gt;файл прошивки</translation>
    </message>
    <message>
        <source>Select DFU File</source>
        <translation>Выбор файла DFU</translation>
    </message>
    <message>
        <source>DFU Files (*.dfu)</source>
        <translation>Файлы DFU (*.dfu)</translation>
    </message>
</context>
<context>
    <name>HIDDfu</name>
    <message>
        <source>Firmware Updater</source>
        <translation>Обновление прошивки</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Restart the bootloader&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Перезапустить загрузчик&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Switch to STM DFU</source>
        <translation>Перейти в режим STM DFU</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;SPI Flash Operations&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Операции с флеш-памятью SPI&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Launch the firmware&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Запустить прошивку&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Search DFU Devices</source>
        <translation>Поиск устройств DFU</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>No DFU capable USB device available</source>
        <translation>Нет USB-устройств с поддержкой DFU</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Обновление прошивки</translation>
    </message>
    <message>
        <source>Firmware package is invalid</source>
        <translation>Некорректный пакет прошивки</translation>
    </message>
    <message>
        <source>%1 is not a firmware package</source>
        <translation>%1 не является пакетом прошивки</translation>
    </message>
    <message>
        <source>Incompatible hardware detected.
%1 firmware package is designed for a different board</source>
        <translation>Обнаружено несовместимое оборудование.
Пакет прошивки %1 предназначен для другой платы</translation>
    </message>
    <message>
        <source>The device is not connected</source>
        <translation>Устройство не подключено</translation>
    </message>
    <message>
        <source>Busy flashing. Please wait</source>
        <translation>Идёт запись прошивки. Подождите</translation>
    </message>
    <message>
        <source>Cannot read firmware file %1: %2</source>
        <translation>Не удаётся прочитать файл прошивки %1: %2</translation>
    </message>
    <message>
        <source>Opened firmware file %1</source>
        <translation>Открыт файл прошивки %1</translation>
    </message>
    <message>
        <source>Communication error: during %1</source>
        <translation>Ошибка связи при операции «%1»</translation>
    </message>
    <message>
        <source>Cannot flash this firmware - it is %1 bytes bigger than maximum amount of space available.</source>
        <translation>Эту прошивку записать нельзя: она на %1 Б больше доступного места.</translation>
    </message>
    <message>
        <source>Update firmware to %1?</source>
        <translation>Обновить прошивку до %1?</translation>
    </message>
    <message>
        <source>EEPROM Tool</source>
        <translation>Работа с EEPROM</translation>
    </message>
    <message>
        <source>Erase EEPROM?</source>
        <translation>Стереть EEPROM?</translation>
    </message>
    <message>
        <source>The device is busy</source>
        <translation>Устройство занято</translation>
    </message>
    <message>
        <source>Error erasing old firmware</source>
        <translation>Ошибка стирания старой прошивки</translation>
    </message>
    <message>
        <source>Communication error: %1</source>
        <translation>Ошибка связи: %1</translation>
    </message>
    <message>
        <source>Error reading from file (%1)</source>
        <translation>Ошибка чтения файла (%1)</translation>
    </message>
    <message>
        <source>Error flasing new firmware. Internal error:</source>
        <translation>Ошибка записи новой прошивки. Внутренняя ошибка:</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Прервать</translation>
    </message>
    <message>
        <source>Cannot flash this firmware - written in %1-byte blocks it needs %2 bytes, %3 bytes more than the space available.</source>
        <translation>Эту прошивку записать нельзя: при записи блоками по %1 Б ей нужно %2 Б, на %3 Б больше доступного места.</translation>
    </message>
    <message>
        <source>The storage erase was aborted. The device may go on erasing its storage for a while.</source>
        <translation>Стирание памяти прервано. Устройство может ещё некоторое время продолжать стирание.</translation>
    </message>
    <message>
        <source>Storage erased</source>
        <translation>Память стёрта</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
</context>
<context>
    <name>PlcConfigNames</name>
    <message>
        <source>Unknown</source>
        <translation>Неизвестно</translation>
    </message>
</context>
<context>
    <name>QChatLabel</name>
    <message>
        <source>delivered</source>
        <translation>доставлено</translation>
    </message>
    <message>
        <source>pending</source>
        <translation>отправляется</translation>
    </message>
    <message>
        <source>not delivered</source>
        <translation>не доставлено</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>&lt;i&gt;Me (%1)&lt;/i&gt;&lt;br&gt;</source>
        <translation>&lt;i&gt;Я (%1)&lt;/i&gt;&lt;br&gt;</translation>
    </message>
</context>
<context>
    <name>QDirEdit</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Select directory</source>
        <translation>Выбор папки</translation>
    </message>
</context>
<context>
    <name>QFoldWidget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
</context>
<context>
    <name>QPushSwitch</name>
    <message>
        <source>Off</source>
        <translation>Выкл</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл</translation>
    </message>
</context>
<context>
    <name>QRamViewConfig</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>Двоичный</translation>
    </message>
    <message>
        <source>Octal</source>
        <translation>Восьмеричный</translation>
    </message>
    <message>
        <source>Decimal</source>
        <translation>Десятичный</translation>
    </message>
    <message>
        <source>Hexadecimal</source>
        <translation>Шестнадцатеричный</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
</context>
<context>
    <name>QRegisterTableModel</name>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
</context>
<context>
    <name>QRegisterViewConfig</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Octal</source>
        <translation>Восьмеричный</translation>
    </message>
    <message>
        <source>Decimal</source>
        <translation>Десятичный</translation>
    </message>
    <message>
        <source>Hexadecimal</source>
        <translation>Шестнадцатеричный</translation>
    </message>
</context>
<context>
    <name>QToolLineEdit</name>
    <message>
        <source>All Files (*.*)</source>
        <translation>Все файлы (*.*)</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Select File</source>
        <translation>Выбор файла</translation>
    </message>
</context>
<context>
    <name>RS485SetupDialog</name>
    <message>
        <source>Serial Port Config</source>
        <translation>Настройка последовательного порта</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Scan All</source>
        <translation>Опросить все</translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation>Подключение:</translation>
    </message>
    <message>
        <source>Baudrate:</source>
        <translation>Скорость (бод):</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Чётность:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Нечётная</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Чётная</translation>
    </message>
    <message>
        <source>Stop Bits:</source>
        <translation>Стоповые биты:</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>it is a folder</source>
        <translation>это папка</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
</context>
<context>
    <name>RemoteAddressWizardPage</name>
    <message>
        <source>Remote Address</source>
        <translation>Удалённый адрес</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <source>UDP</source>
        <translation>UDP</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Протокол:</translation>
    </message>
</context>
<context>
    <name>RemoteInfoWizardPage</name>
    <message>
        <source>Remote Device</source>
        <translation>Удалённое устройство</translation>
    </message>
</context>
<context>
    <name>SvgViewer</name>
    <message>
        <source>SVG Viewer</source>
        <translation>Просмотр SVG</translation>
    </message>
</context>
<context>
    <name>UARTCommunicator</name>
    <message>
        <source>Invalid address %1</source>
        <translation>Недопустимый адрес %1</translation>
    </message>
    <message>
        <source>Invalid parity value %1</source>
        <translation>Недопустимое значение чётности %1</translation>
    </message>
    <message>
        <source>Invalid baudrate %1</source>
        <translation>Недопустимая скорость %1</translation>
    </message>
    <message>
        <source>Invalid stop bits value %1</source>
        <translation>Недопустимое число стоповых битов %1</translation>
    </message>
</context>
<context>
    <name>USBDeviceFilterBox</name>
    <message>
        <source>Device Filter</source>
        <translation>Фильтр устройств</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>VID:</source>
        <translation>VID:</translation>
    </message>
    <message>
        <source>PID:</source>
        <translation>PID:</translation>
    </message>
    <message>
        <source>Vendor:</source>
        <translation>Производитель:</translation>
    </message>
    <message>
        <source>Product:</source>
        <translation>Изделие:</translation>
    </message>
    <message>
        <source>UART</source>
        <translation>UART</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Аппаратное</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Программное</translation>
    </message>
    <message>
        <source>Semicolon separated list of ignored com ports.</source>
        <translation>Список игнорируемых COM-портов через точку с запятой.</translation>
    </message>
    <message>
        <source>Whildcards (&apos;*&apos;,&apos;?&apos;) are supported.</source>
        <translation>Допускаются подстановочные знаки (&apos;*&apos;, &apos;?&apos;).</translation>
    </message>
    <message>
        <source>Example:</source>
        <translation>Пример:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Скорость:</translation>
    </message>
    <message>
        <source>Flow Control:</source>
        <translation>Управление потоком:</translation>
    </message>
    <message>
        <source>Blacklist:</source>
        <translation>Исключить:</translation>
    </message>
</context>
<context>
    <name>VYPLCConfigV1Widget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Radio Settings</source>
        <translation>Параметры радио</translation>
    </message>
    <message>
        <source>Call init at startup</source>
        <translation>Вызывать init при запуске</translation>
    </message>
    <message>
        <source>Allow Remote Configuration</source>
        <translation>Разрешить удалённую настройку</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Скорость:</translation>
    </message>
    <message>
        <source>Power:</source>
        <translation>Мощность:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Канал:</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Частота:</translation>
    </message>
</context>
<context>
    <name>VYPLCConfigV2Widget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
</context>
<context>
    <name>Vy16AddressEdit</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
</context>
<context>
    <name>VyASMDebugger</name>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>Virtual Machine Flags</source>
        <translation>Флаги ВМ</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Segv</source>
        <translation>Segv</translation>
    </message>
    <message>
        <source>Halt</source>
        <translation>Останов</translation>
    </message>
    <message>
        <source>Ack</source>
        <translation>Ack</translation>
    </message>
    <message>
        <source>Crypt</source>
        <translation>Crypt</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Прочее</translation>
    </message>
    <message>
        <source>Interrupt Level</source>
        <translation>Уровень прерывания</translation>
    </message>
    <message>
        <source>Stack Depth</source>
        <translation>Глубина стека</translation>
    </message>
    <message>
        <source>The disassembly cannot be read: %1 at byte %2</source>
        <translation>Не удаётся прочитать результат дизассемблирования: %1 (байт %2)</translation>
    </message>
    <message>
        <source>The disassembly is not a JSON object</source>
        <translation>Результат дизассемблирования не является объектом JSON</translation>
    </message>
    <message>
        <source>The disassembly lists %1 instructions; the listing shows the first %2</source>
        <translation>Инструкций в результате дизассемблирования: %1; в листинге показаны первые %2</translation>
    </message>
    <message>
        <source>The disassembly holds %1 source locations; the first %2 are used</source>
        <translation>Привязок к исходному тексту в результате дизассемблирования: %1; используются первые %2</translation>
    </message>
    <message>
        <source>No project is open, so the source line cannot be followed; stepping stopped at the current instruction</source>
        <translation>Проект не открыт, поэтому строку исходного текста отследить нельзя; пошаговое выполнение остановлено на текущей инструкции</translation>
    </message>
    <message>
        <source>The image carries no source locations; stepping stopped at the current instruction</source>
        <translation>В образе нет привязок к исходному тексту; пошаговое выполнение остановлено на текущей инструкции</translation>
    </message>
    <message>
        <source>No new source line was reached in %1 instructions; stepping stopped at the current instruction</source>
        <translation>Новая строка исходного текста не достигнута (выполнено инструкций: %1); пошаговое выполнение остановлено на текущей инструкции</translation>
    </message>
    <message>
        <source>on</source>
        <translation>вкл</translation>
    </message>
    <message>
        <source>off</source>
        <translation>выкл</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>View:</source>
        <translation>Вид:</translation>
    </message>
    <message>
        <source>Disassembly</source>
        <translation>Дизассемблер</translation>
    </message>
    <message>
        <source>Source Code</source>
        <translation>Исходный код</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>Registers</source>
        <translation>Регистры</translation>
    </message>
    <message>
        <source>Stack</source>
        <translation>Стек</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Разное</translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation>Развернуть все</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>Свернуть все</translation>
    </message>
    <message>
        <source>Function Table</source>
        <translation>Таблица функций</translation>
    </message>
    <message>
        <source>Runtime</source>
        <translation>Выполнение</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>RAM</source>
        <translation>ОЗУ</translation>
    </message>
</context>
<context>
    <name>VyASMGetKey</name>
    <message>
        <source>Setup Encryption Key</source>
        <translation>Ключ шифрования</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Ключ:</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Формат:</translation>
    </message>
    <message>
        <source>HEX</source>
        <translation>HEX</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
</context>
<context>
    <name>VyASMPreferences</name>
    <message>
        <source>ZorvIDE Preferences</source>
        <translation>Настройки ZorvIDE</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Редактор</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Язык:</translation>
    </message>
    <message>
        <source>Color theme:</source>
        <translation>Цветовая тема:</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Светлая</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Тёмная</translation>
    </message>
    <message>
        <source>Default project directory:</source>
        <translation>Папка проектов по умолчанию:</translation>
    </message>
    <message>
        <source>Poll speed:</source>
        <translation>Период опроса:</translation>
    </message>
    <message>
        <source>ms</source>
        <translation> мс</translation>
    </message>
    <message>
        <source>Automatically display log on error</source>
        <translation>Автоматически показывать журнал при ошибке</translation>
    </message>
    <message>
        <source>Device </source>
        <translation>Устройство </translation>
    </message>
    <message>
        <source>Automatically sync the MC clock upon connection</source>
        <translation>Синхронизировать часы МК при подключении</translation>
    </message>
    <message>
        <source>Emulator</source>
        <translation>Эмулятор</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>Debugger</source>
        <translation>Отладчик</translation>
    </message>
    <message>
        <source>Run to main when started / restarted</source>
        <translation>Выполнять до main при запуске / перезапуске</translation>
    </message>
    <message>
        <source>Remote TCP Devices</source>
        <translation>Удалённые устройства TCP</translation>
    </message>
    <message>
        <source>Remote UDP Devices</source>
        <translation>Удалённые устройства UDP</translation>
    </message>
    <message>
        <source>Mesh port:</source>
        <translation>Порт сети:</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Шрифт:</translation>
    </message>
    <message>
        <source>pt</source>
        <translation> пт</translation>
    </message>
    <message>
        <source>Tab width:</source>
        <translation>Ширина табуляции:</translation>
    </message>
    <message>
        <source>Use spaces</source>
        <translation>Пробелы вместо табуляции</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Тема:</translation>
    </message>
    <message>
        <source>Inherit</source>
        <translation>Как в приложении</translation>
    </message>
    <message>
        <source>Lite</source>
        <translation>Светлая</translation>
    </message>
    <message>
        <source>Automatic parentheses completion</source>
        <translation>Автоматически закрывать скобки</translation>
    </message>
    <message>
        <source>Automatic indentation</source>
        <translation>Автоматический отступ</translation>
    </message>
    <message>
        <source>Word wrap</source>
        <translation>Перенос строк</translation>
    </message>
    <message>
        <source>Visualize whitespace</source>
        <translation>Показывать пробелы</translation>
    </message>
    <message>
        <source>Clean whitespace before compilation</source>
        <translation>Удалять пробелы в конце строк перед сборкой</translation>
    </message>
    <message>
        <source>Make &quot;Find&quot; tool a toggle</source>
        <translation>Кнопка «Найти» работает как переключатель</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Системный</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Смена языка</translation>
    </message>
    <message>
        <source>Language will be changed after an application restart.</source>
        <translation>Язык изменится после перезапуска приложения.</translation>
    </message>
</context>
<context>
    <name>VyASMWindow</name>
    <message>
        <source>ZorvIDE</source>
        <translation>ZorvIDE</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Выход</translation>
    </message>
    <message>
        <source>&amp;Factory Reset</source>
        <translation>&amp;Сброс к заводским настройкам</translation>
    </message>
    <message>
        <source>&amp;Reboot Device</source>
        <translation>&amp;Перезагрузить устройство</translation>
    </message>
    <message>
        <source>&amp;Preferences</source>
        <translation>&amp;Настройки</translation>
    </message>
    <message>
        <source>&amp;Firmware Update</source>
        <translation>&amp;Обновление прошивки</translation>
    </message>
    <message>
        <source>&amp;Key</source>
        <translation>&amp;Ключ</translation>
    </message>
    <message>
        <source>USB ModeSwitch</source>
        <translation>Переключение режима USB</translation>
    </message>
    <message>
        <source>Time Sync</source>
        <translation>Синхронизация времени</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключить</translation>
    </message>
    <message>
        <source>Device connection</source>
        <translation>Подключение к устройству</translation>
    </message>
    <message>
        <source>Remote</source>
        <translation>Удалённый доступ</translation>
    </message>
    <message>
        <source>Connect to a remote device</source>
        <translation>Подключиться к удалённому устройству</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Считать</translation>
    </message>
    <message>
        <source>Pull script from the device</source>
        <translation>Считать скрипт из устройства</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Записать</translation>
    </message>
    <message>
        <source>Push script to the device</source>
        <translation>Записать скрипт в устройство</translation>
    </message>
    <message>
        <source>Launch</source>
        <translation>Запуск</translation>
    </message>
    <message>
        <source>Start/stop the script</source>
        <translation>Запустить/остановить скрипт</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Редактор</translation>
    </message>
    <message>
        <source>Device Setup</source>
        <translation>Настройка устройства</translation>
    </message>
    <message>
        <source>Debugger</source>
        <translation>Отладчик</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Сообщения</translation>
    </message>
    <message>
        <source>Send messages to the device</source>
        <translation>Отправка сообщений устройству</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Чат</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>Новый проект</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Open Project</source>
        <translation>Открыть проект</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>Сохранить проект</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Save Project As</source>
        <translation>Сохранить проект как</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Find &amp;&amp; Replace</source>
        <translation>Найти и заменить</translation>
    </message>
    <message>
        <source>GPIO Helper</source>
        <translation>Помощник GPIO</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Собрать</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>Start Debugging</source>
        <translation>Начать отладку</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Перезапуск</translation>
    </message>
    <message>
        <source>Restart Debugging</source>
        <translation>Перезапустить отладку</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>Execute next instruction</source>
        <translation>Выполнить следующую инструкцию</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Continue program execution</source>
        <translation>Продолжить выполнение программы</translation>
    </message>
    <message>
        <source>Interrupt</source>
        <translation>Прервать</translation>
    </message>
    <message>
        <source>Interrupt the program execution</source>
        <translation>Прервать выполнение программы</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Шаг с обходом</translation>
    </message>
    <message>
        <source>Step Over</source>
        <translation>Выполнить строку, не заходя в функции</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Close project</source>
        <translation>Закрыть проект</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Show/hide the log view</source>
        <translation>Показать/скрыть журнал</translation>
    </message>
    <message>
        <source>AutoStart</source>
        <translation>Автозапуск</translation>
    </message>
    <message>
        <source>Automatic script execution on/off</source>
        <translation>Автоматический запуск скрипта вкл/выкл</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Import a Zorv project</source>
        <translation>Импортировать проект Zorv</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Export the current Zorv project</source>
        <translation>Экспортировать текущий проект Zorv</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Zorv Quick Reference</source>
        <translation>Краткий справочник Zorv</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>Очистить журнал</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Конфигурация</translation>
    </message>
    <message>
        <source>This device does not have configurable parameters</source>
        <translation>У этого устройства нет настраиваемых параметров</translation>
    </message>
    <message>
        <source>ZORV Virtual Machine</source>
        <translation>Виртуальная машина ZORV</translation>
    </message>
    <message>
        <source>Send:</source>
        <translation>Отправить:</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>Received:</source>
        <translation>Получено:</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>Device Core</source>
        <translation>Ядро устройства</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Параметр</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Данные</translation>
    </message>
    <message>
        <source>Ascii</source>
        <translation>Ascii</translation>
    </message>
    <message>
        <source>Hardware Abstraction Layer</source>
        <translation>Уровень абстракции оборудования</translation>
    </message>
    <message>
        <source>(as Integer)</source>
        <translation>(как число)</translation>
    </message>
    <message>
        <source>(as Data)</source>
        <translation>(как данные)</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Получить</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Установить</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Прочитать</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Записать</translation>
    </message>
    <message>
        <source>Send&amp;&amp;Receive</source>
        <translation>Отправка и приём</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Кому:</translation>
    </message>
    <message>
        <source>Reply to the last addressee</source>
        <translation>Ответить последнему адресату</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>Сообщение:</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Отправить сообщение</translation>
    </message>
    <message>
        <source>Save Chat</source>
        <translation>Сохранить чат</translation>
    </message>
    <message>
        <source>Clear Chat</source>
        <translation>Очистить чат</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Устройство</translation>
    </message>
    <message>
        <source>Code Editor</source>
        <translation>Редактор кода</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>Виды</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Не подключено</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Очистить меню</translation>
    </message>
    <message>
        <source>Zorv IDE v%1</source>
        <translation>Zorv IDE v%1</translation>
    </message>
    <message>
        <source>3rd party software:</source>
        <translation>Сторонние компоненты:</translation>
    </message>
    <message>
        <source>Emuator process shutdown</source>
        <translation>Завершение процесса эмулятора</translation>
    </message>
    <message>
        <source>ZorvIDE is updated through the system&apos;s packages; use the package manager to check for a new version.</source>
        <translation>ZorvIDE обновляется через системные пакеты; проверьте наличие новой версии в менеджере пакетов.</translation>
    </message>
    <message>
        <source>868MHz radio module</source>
        <translation>Радиомодуль 868 МГц</translation>
    </message>
    <message>
        <source>Bluetooth module</source>
        <translation>Модуль Bluetooth</translation>
    </message>
    <message>
        <source>General purpose IO pins</source>
        <translation>Выводы общего назначения (GPIO)</translation>
    </message>
    <message>
        <source>Analog-to-digital converter</source>
        <translation>Аналого-цифровой преобразователь</translation>
    </message>
    <message>
        <source>UART interface</source>
        <translation>Интерфейс UART</translation>
    </message>
    <message>
        <source>SPI interface</source>
        <translation>Интерфейс SPI</translation>
    </message>
    <message>
        <source>I2C interface</source>
        <translation>Интерфейс I2C</translation>
    </message>
    <message>
        <source>Device is configurable</source>
        <translation>Устройство поддерживает настройку</translation>
    </message>
    <message>
        <source>Device understands HAL commands</source>
        <translation>Устройство принимает команды HAL</translation>
    </message>
    <message>
        <source>Device can execute ZORV scripts</source>
        <translation>Устройство выполняет скрипты ZORV</translation>
    </message>
    <message>
        <source>Device is upgradable</source>
        <translation>Прошивку устройства можно обновить</translation>
    </message>
    <message>
        <source>Device supports USB mode switching</source>
        <translation>Устройство поддерживает переключение режима USB</translation>
    </message>
    <message>
        <source>GPIO Mapping</source>
        <translation>Назначение выводов GPIO</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Pin</source>
        <translation>Вывод</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Метка</translation>
    </message>
    <message>
        <source>Export failed - cannot write to %1</source>
        <translation>Ошибка экспорта: не удаётся записать в %1</translation>
    </message>
    <message>
        <source>Export failed - cannot write to archive</source>
        <translation>Ошибка экспорта: не удаётся записать в архив</translation>
    </message>
    <message>
        <source>Export failed - cannot read source file %1</source>
        <translation>Ошибка экспорта: не удаётся прочитать исходный файл %1</translation>
    </message>
    <message>
        <source>Exported %1</source>
        <translation>Экспортирован %1</translation>
    </message>
    <message>
        <source>%1 is not a Zorv package</source>
        <translation>%1 не является пакетом Zorv</translation>
    </message>
    <message>
        <source>%1 package is broken - file is not readable</source>
        <translation>Пакет %1 повреждён: файл не читается</translation>
    </message>
    <message>
        <source>package description is invalid</source>
        <translation>описание пакета некорректно</translation>
    </message>
    <message>
        <source>Import failed (package damaged) - file %1 is not readable</source>
        <translation>Ошибка импорта (пакет повреждён): файл %1 не читается</translation>
    </message>
    <message>
        <source>Import refused - the package holds more than %1 entries</source>
        <translation>Импорт отклонён: в пакете больше %1 элементов</translation>
    </message>
    <message>
        <source>Import refused - entry %1 would be written outside the target folder</source>
        <translation>Импорт отклонён: элемент %1 был бы записан за пределы целевой папки</translation>
    </message>
    <message>
        <source>Import refused - entry %1 is a symbolic link</source>
        <translation>Импорт отклонён: элемент %1 является символической ссылкой</translation>
    </message>
    <message>
        <source>Import refused - the package is too large to extract</source>
        <translation>Импорт отклонён: пакет слишком велик для распаковки</translation>
    </message>
    <message>
        <source>Import failed - cannot create directory %1</source>
        <translation>Ошибка импорта: не удаётся создать папку %1</translation>
    </message>
    <message>
        <source>Import failed - cannot write to %1: %2</source>
        <translation>Ошибка импорта: не удаётся записать в %1: %2</translation>
    </message>
    <message>
        <source>Imported %1 from %2</source>
        <translation>Импортирован %1 из %2</translation>
    </message>
    <message>
        <source>Cannot convert message from hex</source>
        <translation>Не удаётся преобразовать сообщение из шестнадцатеричного вида</translation>
    </message>
    <message>
        <source>Address %1 is invalid</source>
        <translation>Недопустимый адрес %1</translation>
    </message>
    <message>
        <source>Message is too big to be encrypted</source>
        <translation>Сообщение слишком велико для шифрования</translation>
    </message>
    <message>
        <source>Cannot send
%1</source>
        <translation>Не удаётся отправить
%1</translation>
    </message>
    <message>
        <source>Binary data</source>
        <translation>Двоичные данные</translation>
    </message>
    <message>
        <source>HTML files (*.html *.htm)</source>
        <translation>Файлы HTML (*.html *.htm)</translation>
    </message>
    <message>
        <source>Cannot save to %1: %2</source>
        <translation>Не удаётся сохранить в %1: %2</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Сохранено в %1</translation>
    </message>
    <message>
        <source>Device address: %1&lt;br&gt;</source>
        <translation>Адрес устройства: %1&lt;br&gt;</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Device address: none</source>
        <translation>Адрес устройства: нет</translation>
    </message>
    <message>
        <source>Device did not provide an address - guessing from the protocol</source>
        <translation>Устройство не сообщило адрес, он определён по протоколу</translation>
    </message>
    <message>
        <source>Remote Access</source>
        <translation>Удалённый доступ</translation>
    </message>
    <message>
        <source>Local device does not have a radio - remove access is not possible</source>
        <translation>У локального устройства нет радиомодуля, удалённый доступ невозможен</translation>
    </message>
    <message>
        <source>Remote address (or &quot;find&quot;):</source>
        <translation>Удалённый адрес (или «find»):</translation>
    </message>
    <message>
        <source>Remove access canceled</source>
        <translation>Удалённый доступ отменён</translation>
    </message>
    <message>
        <source>Querying remote devices...</source>
        <translation>Опрос удалённых устройств...</translation>
    </message>
    <message>
        <source>Device capabilities:&lt;ul&gt;</source>
        <translation>Возможности устройства:&lt;ul&gt;</translation>
    </message>
    <message>
        <source>Device UUID</source>
        <translation>UUID устройства</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Прошивка</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Батарея</translation>
    </message>
    <message>
        <source>The device announces a configuration of %1 bytes; at most %2 bytes are read</source>
        <translation>Устройство сообщает размер конфигурации %1 Б; читается не более %2 Б</translation>
    </message>
    <message>
        <source>Reading configuration</source>
        <translation>Чтение конфигурации</translation>
    </message>
    <message>
        <source>The device&apos;s auxiliary text is too long</source>
        <translation>Дополнительный текст устройства слишком длинный</translation>
    </message>
    <message>
        <source>Device Auxiliary Info</source>
        <translation>Дополнительные сведения об устройстве</translation>
    </message>
    <message>
        <source>The device sent %1 configuration bytes at offset %2 for a record of %3 bytes</source>
        <translation>Устройство прислало %1 Б конфигурации по смещению %2 для записи размером %3 Б</translation>
    </message>
    <message>
        <source>Received %1 bytes of config data from the device</source>
        <translation>Получены данные конфигурации от устройства: %1 Б</translation>
    </message>
    <message>
        <source>Device Confguration</source>
        <translation>Конфигурация устройства</translation>
    </message>
    <message>
        <source>Cannot setup the current device - device config is missing/unknown</source>
        <translation>Не удаётся настроить текущее устройство: конфигурация отсутствует или неизвестна</translation>
    </message>
    <message>
        <source>Cannot setup the current device - device config version %1 is unknown</source>
        <translation>Не удаётся настроить текущее устройство: неизвестная версия конфигурации %1</translation>
    </message>
    <message>
        <source>MCU Family</source>
        <translation>Семейство МК</translation>
    </message>
    <message>
        <source>Radio chip</source>
        <translation>Радиочип</translation>
    </message>
    <message>
        <source>Supported Language</source>
        <translation>Поддерживаемый язык</translation>
    </message>
    <message>
        <source>The device uses the configuration version %1</source>
        <translation>Устройство использует конфигурацию версии %1</translation>
    </message>
    <message>
        <source>Cannot configure this device - device config version %1 is unknown</source>
        <translation>Не удаётся настроить это устройство: неизвестная версия конфигурации %1</translation>
    </message>
    <message>
        <source>The script image of %1 bytes is larger than the %2 bytes a device can address</source>
        <translation>Образ скрипта (%1 Б) больше, чем может адресовать устройство (%2 Б)</translation>
    </message>
    <message>
        <source>Erasing flash</source>
        <translation>Стирание флеш-памяти</translation>
    </message>
    <message>
        <source>Writing configuration</source>
        <translation>Запись конфигурации</translation>
    </message>
    <message>
        <source>Configuration data has been written to the device</source>
        <translation>Данные конфигурации записаны в устройство</translation>
    </message>
    <message>
        <source>Configuration successfully flashed</source>
        <translation>Конфигурация успешно записана</translation>
    </message>
    <message>
        <source>Writing script</source>
        <translation>Запись скрипта</translation>
    </message>
    <message>
        <source>The configuration data has been erased</source>
        <translation>Данные конфигурации стёрты</translation>
    </message>
    <message>
        <source>Setting the device clock to %1 (UTC)</source>
        <translation>Установка часов устройства: %1 (UTC)</translation>
    </message>
    <message>
        <source>The device clock has been synchronized (time is %1)</source>
        <translation>Часы устройства синхронизированы (время: %1)</translation>
    </message>
    <message>
        <source>Time synchronization failed - the device replied with an invalid packet</source>
        <translation>Ошибка синхронизации времени: устройство ответило некорректным пакетом</translation>
    </message>
    <message>
        <source>The device is busy. Please try again later</source>
        <translation>Устройство занято. Повторите попытку позже</translation>
    </message>
    <message>
        <source>Rebooting the device</source>
        <translation>Перезагрузка устройства</translation>
    </message>
    <message>
        <source>Switching the device connection mode</source>
        <translation>Переключение режима подключения устройства</translation>
    </message>
    <message>
        <source>Reset Device</source>
        <translation>Сброс устройства</translation>
    </message>
    <message>
        <source>Device configuration will be reset to the default state, device will be rebooted. Proceed?</source>
        <translation>Конфигурация устройства будет сброшена к заводской, устройство будет перезагружено. Продолжить?</translation>
    </message>
    <message>
        <source>Resetting the configuration to the factory defaults</source>
        <translation>Сброс конфигурации к заводским настройкам</translation>
    </message>
    <message>
        <source>Communication error</source>
        <translation>Ошибка связи</translation>
    </message>
    <message>
        <source>Read from the Device</source>
        <translation>Чтение из устройства</translation>
    </message>
    <message>
        <source>Cannot retrieve configuration&lt;br&gt;%1</source>
        <translation>Не удаётся получить конфигурацию&lt;br&gt;%1</translation>
    </message>
    <message>
        <source>Write to the Device</source>
        <translation>Запись в устройство</translation>
    </message>
    <message>
        <source>Cannot write configuration&lt;br&gt;%1</source>
        <translation>Не удаётся записать конфигурацию&lt;br&gt;%1</translation>
    </message>
    <message>
        <source>Device IO</source>
        <translation>Обмен с устройством</translation>
    </message>
    <message>
        <source>Transmission error&lt;br&gt;%1</source>
        <translation>Ошибка передачи&lt;br&gt;%1</translation>
    </message>
    <message>
        <source>Cannot configure this device - device reports invalid id</source>
        <translation>Не удаётся настроить это устройство: устройство сообщает недопустимый идентификатор</translation>
    </message>
    <message>
        <source>Cannot setup the current device - device config is corrupted
Select Tools-&gt;Reset to clear the damaged config and reboot the device</source>
        <translation>Не удаётся настроить текущее устройство: конфигурация повреждена
Выберите «Параметры → Сброс к заводским настройкам», чтобы стереть повреждённую конфигурацию и перезагрузить устройство</translation>
    </message>
    <message>
        <source>ZORV Debugger</source>
        <translation>Отладчик ZORV</translation>
    </message>
    <message>
        <source>No active connection</source>
        <translation>Нет активного подключения</translation>
    </message>
    <message>
        <source>Device does not support ZORV script execution and debugging</source>
        <translation>Устройство не поддерживает выполнение и отладку скриптов ZORV</translation>
    </message>
    <message>
        <source>A project must be opened in order to start the debugger</source>
        <translation>Для запуска отладчика нужно открыть проект</translation>
    </message>
    <message>
        <source>A project must be compiled in order to start the debugger</source>
        <translation>Для запуска отладчика проект нужно собрать</translation>
    </message>
    <message>
        <source>Disassembler</source>
        <translation>Дизассемблер</translation>
    </message>
    <message>
        <source>Disassembly process failed. Debugger will be disabled</source>
        <translation>Ошибка дизассемблирования. Отладчик будет отключён</translation>
    </message>
    <message>
        <source>Disassembly completed</source>
        <translation>Дизассемблирование завершено</translation>
    </message>
    <message>
        <source>emulator process has unexpectedly finished with code %1</source>
        <translation>процесс эмулятора неожиданно завершился с кодом %1</translation>
    </message>
    <message>
        <source>Packet is too big to be encrypted</source>
        <translation>Пакет слишком велик для шифрования</translation>
    </message>
    <message>
        <source>Packet submission failure</source>
        <translation>Ошибка отправки пакета</translation>
    </message>
    <message>
        <source>The device now answers from the address %1</source>
        <translation>Теперь устройство отвечает с адреса %1</translation>
    </message>
    <message>
        <source>New Chat Message</source>
        <translation>Новое сообщение в чате</translation>
    </message>
    <message>
        <source>Invalid packet received - at least 3 bytes expected</source>
        <translation>Получен некорректный пакет: ожидается не менее 3 Б</translation>
    </message>
    <message>
        <source>Device %1 responded to ping</source>
        <translation>Устройство %1 ответило на опрос</translation>
    </message>
    <message>
        <source>Communication Failure</source>
        <translation>Сбой связи</translation>
    </message>
    <message>
        <source>MC did not respond to an address request.
Aborting connection...</source>
        <translation>МК не ответил на запрос адреса.
Подключение прерывается...</translation>
    </message>
    <message>
        <source>MC did not provide all the required information.
Further communication may misbehave</source>
        <translation>МК передал не все необходимые сведения.
Дальнейший обмен может работать неправильно</translation>
    </message>
    <message>
        <source>Communication Error</source>
        <translation>Ошибка связи</translation>
    </message>
    <message>
        <source>MC is not responding</source>
        <translation>МК не отвечает</translation>
    </message>
    <message>
        <source>Unknown Device</source>
        <translation>Неизвестное устройство</translation>
    </message>
    <message>
        <source>Connected device %1 is not known</source>
        <translation>Подключённое устройство %1 неизвестно</translation>
    </message>
    <message>
        <source>Emulator initialization</source>
        <translation>Запуск эмулятора</translation>
    </message>
    <message>
        <source>The emulator did not start listening on its port</source>
        <translation>Эмулятор не начал прослушивать свой порт</translation>
    </message>
    <message>
        <source>Emulator</source>
        <translation>Эмулятор</translation>
    </message>
    <message>
        <source>There was a problem starting the emulator process.</source>
        <translation>Не удалось запустить процесс эмулятора.</translation>
    </message>
    <message>
        <source>Emulator process failure</source>
        <translation>Сбой процесса эмулятора</translation>
    </message>
    <message>
        <source>Unknown device</source>
        <translation>Неизвестное устройство</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Подключение к %1</translation>
    </message>
    <message>
        <source>Connection to %1 failed: %2</source>
        <translation>Не удалось подключиться к %1: %2</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>Ошибка подключения</translation>
    </message>
    <message>
        <source>Device info query</source>
        <translation>Запрос сведений об устройстве</translation>
    </message>
    <message>
        <source>Connected to &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;br&gt;</source>
        <translation>Подключено к &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Отключить</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>Query the relay device</source>
        <translation>Опрос ретранслирующего устройства</translation>
    </message>
    <message>
        <source>Get the device address</source>
        <translation>Получение адреса устройства</translation>
    </message>
    <message>
        <source>No remote devices have been found.</source>
        <translation>Удалённые устройства не найдены.</translation>
    </message>
    <message>
        <source>Select remote device:</source>
        <translation>Выберите удалённое устройство:</translation>
    </message>
    <message>
        <source>Remote connection aborted.</source>
        <translation>Удалённое подключение прервано.</translation>
    </message>
    <message>
        <source>Requesting the device capabilities info</source>
        <translation>Запрос сведений о возможностях устройства</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Подключено к %1</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Обновление прошивки</translation>
    </message>
    <message>
        <source>This device does not support firmware update</source>
        <translation>Это устройство не поддерживает обновление прошивки</translation>
    </message>
    <message>
        <source>Rebooting the device into the firmware upgrade mode</source>
        <translation>Перезагрузка устройства в режим обновления прошивки</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>F11</source>
        <translation>F11</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>F10</source>
        <translation>F10</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Destination&lt;/span&gt;&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&quot;all&quot;, &quot;bcst&quot; - broadcast&lt;/li&gt;&lt;li&gt;[0;65535] as decimal or hexadecimal (0xHHHH or HHHHh)&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;&lt;span style=&quot; font-style:italic;&quot;&gt;To distinguish hex values from decimal ones, prepend &apos;0x&apos; or append &apos;h&apos; to the value.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Получатель&lt;/span&gt;&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&quot;all&quot;, &quot;bcst&quot; — широковещательная рассылка&lt;/li&gt;&lt;li&gt;[0;65535] в десятичном или шестнадцатеричном виде (0xHHHH или HHHHh)&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;&lt;span style=&quot; font-style:italic;&quot;&gt;Чтобы отличить шестнадцатеричное значение от десятичного, добавьте &apos;0x&apos; в начало или &apos;h&apos; в конец.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Send message as plain text or encrypted&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Отправлять сообщение открытым текстом или зашифрованным&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Cannot send message - no device</source>
        <translation>Не удаётся отправить сообщение: нет устройства</translation>
    </message>
    <message>
        <source>Cannot send message - device busy</source>
        <translation>Не удаётся отправить сообщение: устройство занято</translation>
    </message>
    <message>
        <source>Cannot send message - device not connected</source>
        <translation>Не удаётся отправить сообщение: устройство не подключено</translation>
    </message>
    <message>
        <source>Message sent</source>
        <translation>Сообщение отправлено</translation>
    </message>
    <message>
        <source>Packet sent to MC port %1</source>
        <translation>Пакет отправлен на порт МК %1</translation>
    </message>
    <message>
        <source>Cannot send HAL data - data field is empty</source>
        <translation>Не удаётся отправить данные HAL: поле данных пусто</translation>
    </message>
    <message>
        <source>New message</source>
        <translation>Новое сообщение</translation>
    </message>
    <message>
        <source>Received reply from the MC core</source>
        <translation>Получен ответ от ядра МК</translation>
    </message>
    <message>
        <source>Reply received</source>
        <translation>Ответ получен</translation>
    </message>
    <message>
        <source>Invalid HAL packet - too short</source>
        <translation>Некорректный пакет HAL: слишком короткий</translation>
    </message>
    <message>
        <source>Invalid HAL GET packet - wrong size</source>
        <translation>Некорректный пакет HAL GET: неверный размер</translation>
    </message>
    <message>
        <source>HAL SET/WRITE returned an error</source>
        <translation>HAL SET/WRITE вернул ошибку</translation>
    </message>
    <message>
        <source>HAL READ did not return any data</source>
        <translation>HAL READ не вернул данных</translation>
    </message>
    <message>
        <source>HAL SEND&amp;RECV did not return any data</source>
        <translation>HAL SEND&amp;RECV не вернул данных</translation>
    </message>
    <message>
        <source>Received MC/HAL reply from the device with the address 0x%1</source>
        <translation>Получен ответ MC/HAL от устройства с адресом 0x%1</translation>
    </message>
    <message>
        <source>Zorv Package (*.zip)</source>
        <translation>Пакет Zorv (*.zip)</translation>
    </message>
    <message>
        <source>No active project to export</source>
        <translation>Нет активного проекта для экспорта</translation>
    </message>
    <message>
        <source>Export as</source>
        <translation>Экспортировать как</translation>
    </message>
    <message>
        <source>Project %1 contains external files which have not been exported</source>
        <translation>Проект %1 содержит внешние файлы, которые не были экспортированы</translation>
    </message>
    <message>
        <source>Project %1 exported</source>
        <translation>Проект %1 экспортирован</translation>
    </message>
    <message>
        <source>Import Project</source>
        <translation>Импорт проекта</translation>
    </message>
    <message>
        <source>Import to</source>
        <translation>Импортировать в</translation>
    </message>
    <message>
        <source>Cannot create directory %1</source>
        <translation>Не удаётся создать папку %1</translation>
    </message>
    <message>
        <source>Project %1 imported, but the project file %2 does not exist</source>
        <translation>Проект %1 импортирован, но файл проекта %2 не существует</translation>
    </message>
    <message>
        <source>Successfully imported project %1</source>
        <translation>Проект %1 успешно импортирован</translation>
    </message>
    <message>
        <source>Project %1 could not be opened</source>
        <translation>Не удалось открыть проект %1</translation>
    </message>
    <message>
        <source>Create Project</source>
        <translation>Создание проекта</translation>
    </message>
    <message>
        <source>Cannot copy %1 to %2</source>
        <translation>Не удаётся скопировать %1 в %2</translation>
    </message>
    <message>
        <source>Cannot create project at %1</source>
        <translation>Не удаётся создать проект в %1</translation>
    </message>
    <message>
        <source>%1 saved</source>
        <translation>%1 сохранён</translation>
    </message>
    <message>
        <source>No active project</source>
        <translation>Нет активного проекта</translation>
    </message>
    <message>
        <source>This tool can only be used with projects based on emulator or STM32F0 board support packages</source>
        <translation>Этот инструмент работает только с проектами на пакетах поддержки платы эмулятора или STM32F0</translation>
    </message>
    <message>
        <source>Upload Script</source>
        <translation>Запись скрипта</translation>
    </message>
    <message>
        <source>Project changed - save</source>
        <translation>Проект изменён: сохранение</translation>
    </message>
    <message>
        <source>Cannot save the project</source>
        <translation>Не удаётся сохранить проект</translation>
    </message>
    <message>
        <source>The project must be compiled before uploading. Compile now?</source>
        <translation>Перед записью проект нужно собрать. Собрать сейчас?</translation>
    </message>
    <message>
        <source>Project compilation did not produce any output</source>
        <translation>Сборка проекта не создала выходного файла</translation>
    </message>
    <message>
        <source>Out of Memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
    <message>
        <source>Cannot write config and compiled script - out of memory (overflowed by %1 bytes)</source>
        <translation>Не удаётся записать конфигурацию и собранный скрипт: недостаточно памяти (превышение на %1 Б)</translation>
    </message>
    <message>
        <source>Writing Configuration</source>
        <translation>Запись конфигурации</translation>
    </message>
    <message>
        <source>Preparing script upload - halt the virtual machine</source>
        <translation>Подготовка к записи скрипта: остановка виртуальной машины</translation>
    </message>
    <message>
        <source>Preparing script upload - request the current config</source>
        <translation>Подготовка к записи скрипта: запрос текущей конфигурации</translation>
    </message>
    <message>
        <source>Cannot start - device is busy</source>
        <translation>Не удаётся запустить: устройство занято</translation>
    </message>
    <message>
        <source>Halting the virtual machine</source>
        <translation>Остановка виртуальной машины</translation>
    </message>
    <message>
        <source>Restarting the virtual machine</source>
        <translation>Перезапуск виртуальной машины</translation>
    </message>
    <message>
        <source>The device does not have a script</source>
        <translation>В устройстве нет скрипта</translation>
    </message>
    <message>
        <source>The device script occupies %1 bytes</source>
        <translation>Скрипт в устройстве занимает %1 Б</translation>
    </message>
    <message>
        <source>Write Script</source>
        <translation>Запись скрипта</translation>
    </message>
    <message>
        <source>Communication error - invalid reply</source>
        <translation>Ошибка связи: некорректный ответ</translation>
    </message>
    <message>
        <source>Flash Error %1</source>
        <translation>Ошибка записи во флеш-память: %1</translation>
    </message>
    <message>
        <source>Written %1 bytes of script to the device</source>
        <translation>В устройство записано %1 Б скрипта</translation>
    </message>
    <message>
        <source>Script successfully flashed</source>
        <translation>Скрипт успешно записан</translation>
    </message>
    <message>
        <source>The virtual machine has been stopped</source>
        <translation>Виртуальная машина остановлена</translation>
    </message>
    <message>
        <source>Script execution has been paused</source>
        <translation>Выполнение скрипта приостановлено</translation>
    </message>
    <message>
        <source>Generating config</source>
        <translation>Формирование конфигурации</translation>
    </message>
    <message>
        <source>Script execution has been started</source>
        <translation>Выполнение скрипта запущено</translation>
    </message>
    <message>
        <source>the connection sequence was interrupted; the device was only queried</source>
        <translation>подключение прервано; устройство было только опрошено</translation>
    </message>
    <message>
        <source>the upload was interrupted before the configuration was written; the device&apos;s script may be halted and its configuration erased</source>
        <translation>запись прервана до записи конфигурации; скрипт устройства может быть остановлен, а его конфигурация стёрта</translation>
    </message>
    <message>
        <source>the upload was interrupted while the configuration was written; the device&apos;s configuration is erased or incomplete and it has no usable script</source>
        <translation>запись прервана во время записи конфигурации; конфигурация устройства стёрта или неполна, рабочего скрипта в нём нет</translation>
    </message>
    <message>
        <source>the upload was interrupted after %1 of %2 script bytes were confirmed; the device has the new configuration but an incomplete script</source>
        <translation>запись прервана после подтверждения %1 из %2 Б скрипта; в устройстве новая конфигурация, но неполный скрипт</translation>
    </message>
    <message>
        <source>the factory reset was interrupted; the device&apos;s configuration may or may not be reset</source>
        <translation>сброс к заводским настройкам прерван; конфигурация устройства могла быть как сброшена, так и нет</translation>
    </message>
    <message>
        <source>starting or stopping the script was interrupted; the script may be running or halted</source>
        <translation>запуск или остановка скрипта прерваны; скрипт может как выполняться, так и быть остановлен</translation>
    </message>
    <message>
        <source>debugging was interrupted; the device&apos;s script is halted where the last command left it</source>
        <translation>отладка прервана; скрипт устройства остановлен там, где его оставила последняя команда</translation>
    </message>
    <message>
        <source>The connection to the device was lost</source>
        <translation>Связь с устройством потеряна</translation>
    </message>
    <message>
        <source>Import refused - entry %1 has a name longer than %2 bytes</source>
        <translation>Импорт отклонён: имя элемента %1 длиннее %2 байт</translation>
    </message>
    <message>
        <source>Import refused - the package holds file %1 twice</source>
        <translation>Импорт отклонён: файл %1 встречается в пакете дважды</translation>
    </message>
    <message>
        <source>Import refused - %1 already exists in the target folder and cannot be replaced</source>
        <translation>Импорт отклонён: %1 уже есть в целевой папке и не может быть заменён</translation>
    </message>
    <message>
        <source>Import cancelled - nothing was changed in %1</source>
        <translation>Импорт отменён: в %1 ничего не изменено</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>и ещё %1</translation>
    </message>
    <message>
        <source>The folder %1 already holds files of this package:
%2

Replace them?</source>
        <translation>В папке %1 уже есть файлы этого пакета:
%2

Заменить их?</translation>
    </message>
    <message>
        <source>Fi&amp;le</source>
        <comment>menu bar</comment>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>E&amp;dit</source>
        <comment>menu bar</comment>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>Project</source>
        <comment>menu bar</comment>
        <translation>П&amp;роект</translation>
    </message>
    <message>
        <source>Debug</source>
        <comment>menu bar</comment>
        <translation>&amp;Отладка</translation>
    </message>
    <message>
        <source>View</source>
        <comment>menu bar</comment>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <comment>menu bar</comment>
        <translation>Пара&amp;метры</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>menu bar</comment>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Internal error: the device exchange refused the move from %1 to %2</source>
        <translation>Внутренняя ошибка: обмен с устройством отклонил переход из %1 в %2</translation>
    </message>
    <message>
        <source>the upload was interrupted after all %1 script bytes were confirmed, while the device&apos;s last replies were checked</source>
        <translation>запись прервана после подтверждения всех %1 Б скрипта, во время проверки последних ответов устройства</translation>
    </message>
    <message>
        <source>The device took back its confirmation of the script chunk at offset %1: %2</source>
        <translation>Устройство отозвало подтверждение блока скрипта по смещению %1: %2</translation>
    </message>
    <message>
        <source>The device&apos;s configuration is being reset to the factory defaults. Closing now can leave the reset unfinished and the device not rebooted.</source>
        <translation>Конфигурация устройства сбрасывается к заводским настройкам. Если закрыть сейчас, сброс может остаться незавершённым, а устройство не перезагрузится.</translation>
    </message>
    <message>
        <source>A script upload is writing to the device. Closing now can leave the device with its configuration erased or incomplete and its script incomplete.</source>
        <translation>Идёт загрузка скрипта в устройство. Если закрыть сейчас, конфигурация устройства может остаться стёртой или неполной, а скрипт — неполным.</translation>
    </message>
    <message>
        <source>Closing ZorvIDE</source>
        <translation>Закрытие ZorvIDE</translation>
    </message>
    <message>
        <source>Wait for it to end and close then, or close now?</source>
        <translation>Дождаться завершения и тогда закрыть или закрыть сейчас?</translation>
    </message>
    <message>
        <source>Close When Done</source>
        <translation>Закрыть по завершении</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>Всё равно закрыть</translation>
    </message>
    <message>
        <source>ZorvIDE closes once the device has been written</source>
        <translation>ZorvIDE закроется, как только запись в устройство завершится</translation>
    </message>
    <message>
        <source>A frame longer than %1 bytes from the device was dropped</source>
        <translation>Отброшен кадр устройства длиннее %1 Б</translation>
    </message>
    <message>
        <source>More frames longer than %1 bytes from the device dropped: %2</source>
        <translation>Отброшено ещё кадров устройства длиннее %1 Б: %2</translation>
    </message>
    <message>
        <source>The connection to the device was closed: %1</source>
        <translation>Связь с устройством закрыта: %1</translation>
    </message>
    <message>
        <source>Lines of device text not shown: %1</source>
        <translation>Не показано строк текста устройства: %1</translation>
    </message>
    <message>
        <source>After the upload, the device took back its confirmation of the script chunk at offset %1: %2</source>
        <translation>После записи устройство отозвало подтверждение блока скрипта по смещению %1: %2</translation>
    </message>
    <message>
        <source>Export failed - project %1 has changes that are not saved; save it first</source>
        <translation>Ошибка экспорта: в проекте %1 есть несохранённые изменения; сначала сохраните его</translation>
    </message>
</context>
<context>
    <name>VyGPIOSetupHelper</name>
    <message>
        <source>GPIO Setup</source>
        <translation>Настройка GPIO</translation>
    </message>
    <message>
        <source>Pin:</source>
        <translation>Вывод:</translation>
    </message>
    <message>
        <source>* STM32 only!</source>
        <translation>* только для STM32!</translation>
    </message>
    <message>
        <source>Initial Value</source>
        <translation>Начальное значение</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Низкий</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Высокий</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>ADC</source>
        <translation>АЦП</translation>
    </message>
    <message>
        <source>Interrupt</source>
        <translation>Прерывание</translation>
    </message>
    <message>
        <source>PWM Output</source>
        <translation>Выход ШИМ</translation>
    </message>
    <message>
        <source>PWM Input</source>
        <translation>Вход ШИМ</translation>
    </message>
    <message>
        <source>Output Mode</source>
        <translation>Тип выхода</translation>
    </message>
    <message>
        <source>Push-Pull</source>
        <translation>Двухтактный</translation>
    </message>
    <message>
        <source>Open-Drain</source>
        <translation>Открытый сток</translation>
    </message>
    <message>
        <source>PWM/Interrupt Type</source>
        <translation>Реализация ШИМ/прерывания</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Аппаратная</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Программная</translation>
    </message>
    <message>
        <source>Pull</source>
        <translation>Подтяжка</translation>
    </message>
    <message>
        <source>No Pull</source>
        <translation>Без подтяжки</translation>
    </message>
    <message>
        <source>Pull Up</source>
        <translation>К питанию</translation>
    </message>
    <message>
        <source>Pull Down</source>
        <translation>К земле</translation>
    </message>
    <message>
        <source>ADC Units</source>
        <translation>Единицы АЦП</translation>
    </message>
    <message>
        <source>Millivolts</source>
        <translation>Милливольты</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>Двоичный код</translation>
    </message>
    <message>
        <source>Interrupt Trigger</source>
        <translation>Условие прерывания</translation>
    </message>
    <message>
        <source>Rising Edge</source>
        <translation>Передний фронт</translation>
    </message>
    <message>
        <source>Falling Edge</source>
        <translation>Задний фронт</translation>
    </message>
    <message>
        <source>PWM Measurement</source>
        <translation>Измерение ШИМ</translation>
    </message>
    <message>
        <source>Duty Cycle</source>
        <translation>Коэффициент заполнения</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>Software Interrupt Debounce</source>
        <translation>Подавление дребезга</translation>
    </message>
    <message>
        <source>ms</source>
        <translation> мс</translation>
    </message>
    <message>
        <source>PWM Output Initial Duty</source>
        <translation>Начальное заполнение ШИМ</translation>
    </message>
    <message>
        <source>%1 (at %2)</source>
        <extracomment>A pin of the device&apos;s map: its label and the pin it is at, as in &quot;LED (at PB3)&quot;.</extracomment>
        <translation>%1 (вывод %2)</translation>
    </message>
</context>
<context>
    <name>VyHalHidMessenger</name>
    <message>
        <source>Not opened</source>
        <translation>Не открыто</translation>
    </message>
</context>
<context>
    <name>VyHalTCPMessenger</name>
    <message>
        <source>ZORV-Platform</source>
        <translation>ZORV-Platform</translation>
    </message>
    <message>
        <source>Emulator</source>
        <translation>Эмулятор</translation>
    </message>
</context>
<context>
    <name>VyHalUDPMessenger</name>
    <message>
        <source>Unknown</source>
        <translation>Неизвестно</translation>
    </message>
</context>
<context>
    <name>VyHalUartMessenger</name>
    <message>
        <source>Unknown Manufacturer</source>
        <translation>Неизвестный производитель</translation>
    </message>
</context>
<context>
    <name>ZorvDisassembler</name>
    <message>
        <source>Local debugger executable is missing</source>
        <translation>Не найден исполняемый файл локального отладчика</translation>
    </message>
    <message>
        <source>The disassembler process is still running. Please wait</source>
        <translation>Процесс дизассемблера ещё работает. Подождите</translation>
    </message>
    <message>
        <source>Disassembler</source>
        <translation>Дизассемблер</translation>
    </message>
</context>
<context>
    <name>ZorvLocalDebugger</name>
    <message>
        <source>cannot start the emulator process - already running</source>
        <translation>не удаётся запустить процесс эмулятора: он уже запущен</translation>
    </message>
    <message>
        <source>emulator executable is missing</source>
        <translation>не найден исполняемый файл эмулятора</translation>
    </message>
    <message>
        <source>emulator process failed to start</source>
        <translation>процесс эмулятора не запустился</translation>
    </message>
    <message>
        <source>emulator process has crashed</source>
        <translation>процесс эмулятора аварийно завершился</translation>
    </message>
    <message>
        <source>emulator process could not be read from</source>
        <translation>не удаётся прочитать данные процесса эмулятора</translation>
    </message>
    <message>
        <source>emulator process cannot be written to</source>
        <translation>не удаётся передать данные процессу эмулятора</translation>
    </message>
    <message>
        <source>emulator process produced an error (%1)</source>
        <translation>процесс эмулятора сообщил об ошибке (%1)</translation>
    </message>
    <message>
        <source>emulator process ended before it listened (exit code %1)</source>
        <translation>процесс эмулятора завершился, не начав прослушивание (код выхода %1)</translation>
    </message>
    <message>
        <source>emulator cannot listen on 127.0.0.1:%1 - the port is in use or not available; choose another port under Edit → Preferences → Emulator</source>
        <translation>эмулятор не может прослушивать 127.0.0.1:%1: порт занят или недоступен; выберите другой порт в меню Правка → Настройки → Эмулятор</translation>
    </message>
</context>
<context>
    <name>ZorvMissingFileQuestion</name>
    <message>
        <source>Open Project</source>
        <translation>Открыть проект</translation>
    </message>
    <message>
        <source>File %1 of this project does not exist:
%2

Locate the file, remove it from the project, or cancel opening the project.</source>
        <translation>Файл %1 этого проекта не существует:
%2

Укажите, где находится файл, удалите его из проекта или отмените открытие проекта.</translation>
    </message>
    <message>
        <source>Locate...</source>
        <translation>Найти...</translation>
    </message>
    <message>
        <source>Remove from Project</source>
        <translation>Удалить из проекта</translation>
    </message>
    <message>
        <source>Locate %1</source>
        <translation>Поиск файла %1</translation>
    </message>
    <message>
        <source>File %1 of this project is not a regular file:
%2

Locate the file, remove it from the project, or cancel opening the project.</source>
        <translation>Файл %1 этого проекта не является обычным файлом:
%2

Укажите, где находится файл, удалите его из проекта или отмените открытие проекта.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Не удаётся прочитать %1: %2</translation>
    </message>
</context>
<context>
    <name>ZorvProject</name>
    <message>
        <source>Zorv Script (*.%1)</source>
        <translation>Скрипт Zorv (*.%1)</translation>
    </message>
    <message>
        <source>Zorv Binary (*.%1)</source>
        <translation>Двоичный файл Zorv (*.%1)</translation>
    </message>
    <message>
        <source>Zorv IDE Project (*.%1)</source>
        <translation>Проект Zorv IDE (*.%1)</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>Project file is corrupted: %1</source>
        <translation>Файл проекта повреждён: %1</translation>
    </message>
    <message>
        <source>Project file is invalid</source>
        <translation>Некорректный файл проекта</translation>
    </message>
    <message>
        <source>Project file is corrupted: file entry is not an object</source>
        <translation>Файл проекта повреждён: запись о файле не является объектом</translation>
    </message>
    <message>
        <source>File %1 does not exist</source>
        <translation>Файл %1 не существует</translation>
    </message>
    <message>
        <source>Project file is corrupted: more than one &quot;main&quot; file entry</source>
        <translation>Файл проекта повреждён: больше одной записи о файле «main»</translation>
    </message>
    <message>
        <source>Invalid project - &quot;main&quot; file is missing</source>
        <translation>Некорректный проект: отсутствует файл «main»</translation>
    </message>
    <message>
        <source>Project file refers to %1 outside the project directory</source>
        <translation>Файл проекта ссылается на %1 за пределами папки проекта</translation>
    </message>
    <message>
        <source>Cannot write to %1: %2</source>
        <translation>Не удаётся записать в %1: %2</translation>
    </message>
    <message>
        <source>Cannot read item %1: %2</source>
        <translation>Не удаётся прочитать элемент %1: %2</translation>
    </message>
    <message>
        <source>Cannot add files - project location is not specified</source>
        <translation>Не удаётся добавить файлы: не задано расположение проекта</translation>
    </message>
    <message>
        <source>Cannot add file %1 - already exists</source>
        <translation>Не удаётся добавить файл %1: он уже существует</translation>
    </message>
    <message>
        <source>Cannot remove files - project location is not specified</source>
        <translation>Не удаётся удалить файлы: не задано расположение проекта</translation>
    </message>
    <message>
        <source>Cannot replace %1 - the project directory holds a different file of that name</source>
        <translation>Не удаётся заменить %1: в папке проекта есть другой файл с таким именем</translation>
    </message>
    <message>
        <source>Project file refers to %1, which is not in the project directory; expected it as %2</source>
        <translation>Файл проекта ссылается на %1, которого нет в папке проекта; ожидался %2</translation>
    </message>
    <message>
        <source>Cannot remove file %1 - it is the main script of the project</source>
        <translation>Нельзя удалить файл %1: это главный скрипт проекта</translation>
    </message>
</context>
<context>
    <name>ZorvProjectBSPView</name>
    <message>
        <source>Board Support Package</source>
        <translation>Пакет поддержки платы</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Регистр</translation>
    </message>
    <message>
        <source>Assign to:</source>
        <translation>Присвоить:</translation>
    </message>
    <message>
        <source>Set value:</source>
        <translation>Установить значение:</translation>
    </message>
    <message>
        <source>Read into:</source>
        <translation>Прочитать в:</translation>
    </message>
    <message>
        <source>Write from:</source>
        <translation>Записать из:</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Format: &amp;lt;memory pointer&amp;gt;, &amp;lt;size&amp;gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Формат: &amp;lt;указатель на память&amp;gt;, &amp;lt;размер&amp;gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Input: &amp;quot;literal&amp;quot; or &amp;lt;memory pointer&amp;gt;, &amp;lt;size&amp;gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ввод: &amp;quot;литерал&amp;quot; или &amp;lt;указатель на память&amp;gt;, &amp;lt;размер&amp;gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Defines</source>
        <translation>Определения</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Сведения</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Ram:</source>
        <translation>ОЗУ:</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Данные:</translation>
    </message>
    <message>
        <source>Peripherals:</source>
        <translation>Периферия:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Peripheral</source>
        <translation>Периферия</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Transceive</source>
        <translation>Transceive</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
</context>
<context>
    <name>ZorvProjectBspViewModel</name>
    <message>
        <source>Peripheral</source>
        <translation>Периферия</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Регистр</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Transceive</source>
        <translation>Transceive</translation>
    </message>
</context>
<context>
    <name>ZorvProjectCreator</name>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Свой</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>Новый проект</translation>
    </message>
    <message>
        <source>Project Name:</source>
        <translation>Имя проекта:</translation>
    </message>
    <message>
        <source>Project Directory:</source>
        <translation>Папка проекта:</translation>
    </message>
    <message>
        <source>Put the project in its own subdirectory</source>
        <translation>Создать для проекта отдельную подпапку</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>Новый скрипт</translation>
    </message>
    <message>
        <source>Existing Script</source>
        <translation>Существующий скрипт</translation>
    </message>
    <message>
        <source>Board:</source>
        <translation>Плата:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Автор:</translation>
    </message>
    <message>
        <source>project name is invalid</source>
        <translation>недопустимое имя проекта</translation>
    </message>
    <message>
        <source>project directory does not exist</source>
        <translation>папка проекта не существует</translation>
    </message>
    <message>
        <source>the script file already exists</source>
        <translation>файл скрипта уже существует</translation>
    </message>
    <message>
        <source>please select an existing ZORV script</source>
        <translation>выберите существующий скрипт ZORV</translation>
    </message>
    <message>
        <source>the script file does not exist</source>
        <translation>файл скрипта не существует</translation>
    </message>
    <message>
        <source>the script file is not a ZORV script</source>
        <translation>файл не является скриптом ZORV</translation>
    </message>
    <message>
        <source>the script file name is invalid</source>
        <translation>недопустимое имя файла скрипта</translation>
    </message>
    <message>
        <source>Select Existing Script</source>
        <translation>Выбор существующего скрипта</translation>
    </message>
    <message>
        <source>Select BSP</source>
        <translation>Выбор BSP</translation>
    </message>
    <message>
        <source>Board Support Package</source>
        <translation>Пакет поддержки платы</translation>
    </message>
    <message>
        <source>Create Project</source>
        <translation>Создание проекта</translation>
    </message>
    <message>
        <source>Cannot create directory %1</source>
        <translation>Не удаётся создать папку %1</translation>
    </message>
    <message>
        <source>The project file %1 already exists</source>
        <translation>Файл проекта %1 уже существует</translation>
    </message>
    <message>
        <source>The script %1 already exists. Do you want to replace it?</source>
        <translation>Скрипт %1 уже существует. Заменить его?</translation>
    </message>
    <message>
        <source>Cannot write to %1: %2</source>
        <translation>Не удаётся записать в %1: %2</translation>
    </message>
</context>
<context>
    <name>ZorvProjectDefinesEditor</name>
    <message>
        <source>Add a new macro definition</source>
        <translation>Добавить макроопределение</translation>
    </message>
    <message>
        <source>Remove selected macro definitions</source>
        <translation>Удалить выбранные макроопределения</translation>
    </message>
    <message>
        <source>Clear all macro definitions</source>
        <translation>Удалить все макроопределения</translation>
    </message>
    <message>
        <source>Import macro definitions from another project</source>
        <translation>Импортировать макроопределения из другого проекта</translation>
    </message>
    <message>
        <source>Select Project</source>
        <translation>Выбор проекта</translation>
    </message>
    <message>
        <source>Import Defines</source>
        <translation>Импорт определений</translation>
    </message>
    <message>
        <source>Project could not be loaded</source>
        <translation>Не удалось загрузить проект</translation>
    </message>
</context>
<context>
    <name>ZorvProjectDefinesModel</name>
    <message>
        <source>Project-wide Defines</source>
        <translation>Определения проекта</translation>
    </message>
</context>
<context>
    <name>ZorvProjectEditor</name>
    <message>
        <source>Configuration</source>
        <translation>Конфигурация</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Output:</source>
        <translation>Выходной файл:</translation>
    </message>
    <message>
        <source>Board Package:</source>
        <translation>Пакет платы:</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Проект</translation>
    </message>
    <message>
        <source>Defines</source>
        <translation>Определения</translation>
    </message>
    <message>
        <source>Optimization</source>
        <translation>Оптимизация</translation>
    </message>
    <message>
        <source>Debug Symbols</source>
        <translation>Отладочные символы</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Сборка</translation>
    </message>
    <message>
        <source>Configure %1</source>
        <translation>Настройка %1</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Board Support Package</source>
        <translation>Пакет поддержки платы</translation>
    </message>
    <message>
        <source>The project directory already holds a different %1:
%2

Replace it with %3?</source>
        <translation>В папке проекта уже есть другой файл %1:
%2

Заменить его файлом %3?</translation>
    </message>
</context>
<context>
    <name>ZorvProjectHexview</name>
    <message>
        <source>Zorv HexView</source>
        <translation>Zorv HexView</translation>
    </message>
    <message>
        <source>View:</source>
        <translation>Вид:</translation>
    </message>
    <message>
        <source>C array</source>
        <translation>Массив C</translation>
    </message>
</context>
<context>
    <name>ZorvProjectWindow</name>
    <message>
        <source>Project output %1 would replace a file of the project</source>
        <translation>Выходной файл %1 заменил бы файл проекта</translation>
    </message>
    <message>
        <source>Project output %1 is not a compiled script and will not be replaced</source>
        <translation>Выходной файл %1 не является собранным скриптом и не будет заменён</translation>
    </message>
    <message>
        <source>No active project</source>
        <translation>Нет активного проекта</translation>
    </message>
    <message>
        <source>Project output location is not set</source>
        <translation>Не задано расположение выходного файла проекта</translation>
    </message>
    <message>
        <source>Cannot create output directory %1</source>
        <translation>Не удаётся создать папку для выходного файла %1</translation>
    </message>
    <message>
        <source>Cannot write to %1</source>
        <translation>Не удаётся записать в %1</translation>
    </message>
    <message>
        <source>Section `.bss&apos; will not fit in region `RAM&apos; (overflowed %1 by %2 bytes)</source>
        <translation>Секция `.bss&apos; не помещается в область `RAM&apos; (превышение %1 на %2 Б)</translation>
    </message>
    <message>
        <source>Binary file will not fit in region `FLASH&apos; (overflowed %1 by %2 bytes)</source>
        <translation>Двоичный файл не помещается в область `FLASH&apos; (превышение %1 на %2 Б)</translation>
    </message>
    <message>
        <source>Compilation finished</source>
        <translation>Компиляция завершена</translation>
    </message>
    <message>
        <source>Text %1 / Data %2 / </source>
        <translation>Код %1 / Данные %2 / </translation>
    </message>
    <message>
        <source>BSS %1 (of %2) bytes</source>
        <translation>BSS %1 (из %2) Б</translation>
    </message>
    <message>
        <source>BSS %1 bytes</source>
        <translation>BSS %1 Б</translation>
    </message>
    <message>
        <source>Total %1 (of %2) bytes</source>
        <translation>Всего %1 (из %2) Б</translation>
    </message>
    <message>
        <source>Total %1 bytes</source>
        <translation>Всего %1 Б</translation>
    </message>
    <message>
        <source>Schematic</source>
        <translation>Схема</translation>
    </message>
    <message>
        <source>Hexview</source>
        <translation>Hex-просмотр</translation>
    </message>
    <message>
        <source>Reveal</source>
        <translation>Показать в папке</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Настроить</translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation>Сохранение изменений</translation>
    </message>
    <message>
        <source>File %1 has been modified. Save changes?</source>
        <translation>Файл %1 изменён. Сохранить изменения?</translation>
    </message>
    <message>
        <source>Project %1 is modified. Save?</source>
        <translation>Проект %1 изменён. Сохранить?</translation>
    </message>
    <message>
        <source>Cannot save project %1</source>
        <translation>Не удаётся сохранить проект %1</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Открытие файла</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Новый файл</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Не удаётся создать файл %1: %2</translation>
    </message>
    <message>
        <source>Cannot add file to project</source>
        <translation>Не удаётся добавить файл в проект</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Добавление файлов</translation>
    </message>
    <message>
        <source>Could not add some of the files to project</source>
        <translation>Не удалось добавить в проект некоторые файлы</translation>
    </message>
    <message>
        <source>Remove File</source>
        <translation>Удаление файла</translation>
    </message>
    <message>
        <source>Remove file %1 from project %2?&lt;br&gt;The file itself will not be deleted.</source>
        <translation>Убрать файл %1 из проекта %2?&lt;br&gt;Сам файл удалён не будет.</translation>
    </message>
    <message>
        <source>Board Support Package</source>
        <translation>Пакет поддержки платы</translation>
    </message>
    <message>
        <source>The board support package for this project is invalid!
Package: %1
Error: %2</source>
        <translation>Пакет поддержки платы для этого проекта некорректен!
Пакет: %1
Ошибка: %2</translation>
    </message>
    <message>
        <source>Compiler</source>
        <translation>Компилятор</translation>
    </message>
    <message>
        <source>Project %1 does not have an attached schematic</source>
        <translation>К проекту %1 не приложена схема</translation>
    </message>
    <message>
        <source>Project has not been built</source>
        <translation>Проект не собран</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Save current file</source>
        <translation>Сохранить текущий файл</translation>
    </message>
    <message>
        <source>Add a new file to the project</source>
        <translation>Добавить в проект новый файл</translation>
    </message>
    <message>
        <source>Add an existing file to the project</source>
        <translation>Добавить в проект существующий файл</translation>
    </message>
    <message>
        <source>Remove current file from the project</source>
        <translation>Убрать текущий файл из проекта</translation>
    </message>
    <message>
        <source>Show board support package table</source>
        <translation>Показать таблицу пакета поддержки платы</translation>
    </message>
    <message>
        <source>Project options</source>
        <translation>Параметры проекта</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Найти:</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Replace:</source>
        <translation>Заменить:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Заменить все</translation>
    </message>
    <message>
        <source>File %1 is the main script of project %2 and cannot be removed from it.</source>
        <translation>Файл %1 — главный скрипт проекта %2, удалить его из проекта нельзя.</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Учитывать регистр</translation>
    </message>
    <message>
        <source>File %1 is already part of project %2; nothing was written.</source>
        <translation>Файл %1 уже входит в проект %2; ничего не записано.</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Вставка</translation>
    </message>
    <message>
        <source>No file is open for editing; nothing was inserted.</source>
        <translation>Нет файла, открытого для правки; ничего не вставлено.</translation>
    </message>
    <message>
        <source>File %1 is the board support package of project %2 and cannot be removed from it.</source>
        <translation>Файл %1 — пакет поддержки платы проекта %2, удалить его из проекта нельзя.</translation>
    </message>
</context>
<context>
    <name>hiddfu_runner</name>
    <message>
        <source>Busy</source>
        <translation>операция уже выполняется</translation>
    </message>
</context>
<context>
    <name>hiddfu_uart_worker</name>
    <message>
        <source>The firmware image is empty</source>
        <translation>Образ прошивки пуст</translation>
    </message>
    <message>
        <source>Erasing...</source>
        <translation>Стирание...</translation>
    </message>
    <message>
        <source>flashing</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>flashing at %1. internal error %2</source>
        <translation>запись прервана на %1 %: внутренняя ошибка %2</translation>
    </message>
    <message>
        <source>Erasing eeprom...</source>
        <translation>Стирание EEPROM...</translation>
    </message>
</context>
<context>
    <name>hiddfu_usb_worker</name>
    <message>
        <source>flashing at %1. internal error %2</source>
        <translation>запись прервана на %1 %: внутренняя ошибка %2</translation>
    </message>
    <message>
        <source>Erasing...</source>
        <translation>Стирание...</translation>
    </message>
    <message>
        <source>The firmware image is empty</source>
        <translation>Образ прошивки пуст</translation>
    </message>
    <message>
        <source>flashing</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Bulk interface not supported - fallback to the slower one</source>
        <translation>Интерфейс bulk не поддерживается, используется более медленный</translation>
    </message>
    <message>
        <source>internal error %1</source>
        <translation>внутренняя ошибка %1</translation>
    </message>
    <message>
        <source>SPI flash erased</source>
        <translation>Флеш-память SPI стёрта</translation>
    </message>
    <message>
        <source>%1: the device refused it, and in %2-byte reports the image needs %3 bytes, %4 bytes more than the space available</source>
        <translation>%1: устройство его не приняло, а при записи отчётами по %2 Б образу нужно %3 Б, на %4 Б больше доступного места</translation>
    </message>
</context>
<context>
    <name>hiddfu_worker</name>
    <message>
        <source>%1: the device did not move its write address to %2 (it shows %3)</source>
        <translation>%1: устройство не перевело адрес записи на %2 (показывает %3)</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Velmora Zorv Integrated Development Environment.</source>
        <translation>Интегрированная среда разработки Velmora Zorv.</translation>
    </message>
    <message>
        <source>Reset all settings to their default value.</source>
        <translation>Сбросить все настройки к значениям по умолчанию.</translation>
    </message>
    <message>
        <source>Set UI language to &lt;lang&gt;.</source>
        <translation>Установить язык интерфейса &lt;lang&gt;.</translation>
    </message>
    <message>
        <source>Run in DFU mode.</source>
        <translation>Запуск в режиме DFU.</translation>
    </message>
    <message>
        <source>Reset settings</source>
        <translation>Сброс настроек</translation>
    </message>
    <message>
        <source>Are you sure you want to reset &lt;b&gt;all&lt;/b&gt; settings?&lt;br&gt;This operation cannot be undone!</source>
        <translation>Вы действительно хотите сбросить &lt;b&gt;все&lt;/b&gt; настройки?&lt;br&gt;Это действие нельзя отменить!</translation>
    </message>
    <message>
        <source>Settings have been cleared</source>
        <translation>Настройки сброшены</translation>
    </message>
    <message>
        <source>The settings cannot be reset while ZorvIDE runs. Close it, then try again.</source>
        <translation>Нельзя сбросить настройки, пока работает ZorvIDE. Закройте её и повторите.</translation>
    </message>
</context>
</TS>
