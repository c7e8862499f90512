<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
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
        <translation>Удалённое</translation>
    </message>
    <message>
        <source>Connect to a remote device</source>
        <translation>Подключиться к удалённому устройству</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Pull script from the device</source>
        <translation>Прочитать скрипт из устройства</translation>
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
        <translation>Сборка</translation>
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
        <translation>Далее</translation>
    </message>
    <message>
        <source>Step Over</source>
        <translation>Шаг с обходом</translation>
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
        <source>Fi&amp;le</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>E&amp;dit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Проект</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Параметры</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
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
        <source>ZorvIDE is updated through the system's packages; use the package manager to check for a new version.</source>
        <translation>ZorvIDE обновляется через системные пакеты; проверьте наличие новой версии в менеджере пакетов.</translation>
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
        <translation>мс</translation>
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
        <translation>пт</translation>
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
</context>
</TS>
