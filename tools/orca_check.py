#!/usr/bin/python3
"""The steps of tools/orca-check.sh: keys pressed through say.py and what Orca must say.

--store PATH writes the hand-made rate store the steps expect; --kit DIR runs the
steps against the program listen.sh has started (DISPLAY, LISTEN_DIR set).
"""
import datetime, os, re, subprocess, sys

# Stamped today, so that none is old. The dollar: the bulletin 40 / 40,4; AkBank
# buys below it (-%1,25) and sells cheapest; Garanti buys dearest.
def store_bytes(today):
    d = today.strftime('%d.%m.%Y')
    parts = [
        ('Merkez Bankas\xfd Al\xfd\xfe', {'USD': '40'}), ('Merkez Bankas\xfd Sat\xfd\xfe', {'USD': '40.4'}),
        ('Son G\xfcncelleme', {'Tarih': d, 'Saat': '10:00:00'}),
        ('AkBank Al\xfd\xfe', {'USD': '39.50'}), ('AkBank Sat\xfd\xfe', {'USD': '40.60'}),
        ('AkBank Son G\xfcncelleme', {'Tarih': d, 'Saat': '10:05:00'}),
        ('Garanti Al\xfd\xfe', {'USD': '40.30'}), ('Garanti Sat\xfd\xfe', {'USD': '40.90'}),
        ('Garanti Son G\xfcncelleme', {'Tarih': d, 'Saat': '10:06:00'}),
    ]
    text = ''.join('[%s]\r\n' % name + ''.join('%s=%s\r\n' % kv for kv in keys.items()) for name, keys in parts)
    return text.encode('latin-1')  # the Turkish letters used here sit where Windows-1254 has them

# (keys, pattern the last key's speech must match, what it shows). A pattern
# starting with '!' must not match anything said during the keys.
FIRST = [
    # The tabs: the new one said first; no "layered pane" at the entry into a sheet.
    (['Right'], r'^\[Right\] Serbest Piyasa sayfa sekmesi\. \| 2 / 14', 'arrow on the tabs: the new tab first, with n / 14'),
    (['Left', 'Tab'], r'!katmanlı bölme', 'no layered pane said on entering a sheet'),
    # Ctrl+Tab from within a sheet says the tab; the fuel sheet is named; its city is said.
    (['ctrl+Tab'], r'bildirim Serbest Piyasa sayfası, 2 / 14', 'Ctrl+Tab from a sheet says the new tab'),
    (['ctrl+shift+Tab', 'ctrl+shift+Tab'],
     r'Akaryakıt şehri \| Şehir çoklu kutu\. \| İstanbul Avrupa\. \| bildirim Benzin - Petrol sayfası, 14 / 14',
     'the fuel sheet named, its city said on focus'),
    (['Down'], r'\] bildirim İzmir\.?$', 'city list says its new value'),
    (['Up'], r'\] bildirim İstanbul Avrupa\.?$', 'city list says its new value'),
    # A context menu opened by a key says its first item.
    (['ctrl+Tab', 'Tab', 'Tab', 'Tab', 'Tab'], r'TCMB Euro satış salt okunur metin', 'a rate box'),
    (['shift+F10'], r'\] Kopyala\s+Ctrl\+C', 'Shift+F10: the menu says its first item'),
    (['Escape', 'Menu'], r'\] Kopyala\s+Ctrl\+C', 'the Menu key: the menu says its first item'),
    # Back on the first tab, where the steps below start.
    (['Escape', 'ctrl+Tab', 'ctrl+shift+Tab', 'shift+Tab'], r'TCMB sayfa sekmesi\. \| 1 / 14', 'back on the tab'),
]
MAIN = [
    # The main window: the date's hidden calendar takes no focus; Tab goes through the date's parts.
    (['Tab'], r'TCMB bülten tarihi', 'central bank date reached'),
    (['Tab'], r'!tablo', 'no calendar table said'),
    (['shift+Tab', 'shift+Tab'], r'TCMB sayfa sekmesi', 'back on the tab'),
    (['Right', 'Right', 'Tab'], r'Güncelle — ŞekerBank düğme', 'ŞekerBank update button'),
]
# A successful update is announced once its box events have been delivered.
UPDATED = r'bildirim ŞekerBank güncellendi'
STEPS = [
    # The comparison window.
    (['ctrl+k'], r'Para birimi: çoklu kutu\. \| ABD Doları \(USD\)', 'currency list says its value on focus'),
    (['Down'], r'Suudi Arabistan Riyali \(SAR\)', 'currency list says its new value'),
    (['Up'], r'ABD Doları \(USD\)', 'currency list says its new value'),
    (['Tab', 'Tab'], r'Sırala: çoklu kutu\. \| Kaynak sırası', 'sort chooser reached and read'),
    (['Down'], r'Kaynak, artan', 'sort chooser says its new value'),
    (['Tab'], r'Karşılaştırma tablosu', 'table reached'),
    (['Down', 'Up'], r'AkBank\. .*eksi %1,25', 'sorted by the keyboard (AkBank first); minus said as a word'),
    (['Tab'], r'Özet: En ucuz alış: AkBank \(40,6000 TL\)\. En iyi satış: ',
     'summary reachable by Tab and read'),
    (['Tab', 'Return'], r'kopyalandı', 'Return presses Kopyala, which is confirmed'),
    (['Tab', 'Return'], r'Tarvena çerçeve', 'Return presses Kapat: back in the main window'),
    # The history window and its past-bulletins dialog.
    (['ctrl+h'], r'Kaynak: çoklu kutu\. \| TCMB', 'source list says its value on focus'),
    (['Tab'], r'Kalem: çoklu kutu\. \| EUR – Euro', 'item list says its value on focus'),
    (['Down'], r'USD – ABD Doları', 'item list says its new value'),
    (['shift+Tab', 'shift+Tab'], r'!^etiket\.?$', 'no empty line is a Tab stop'),
    (['shift+Tab'], r'Geçmiş bültenler düğme', 'past bulletins button reached'),
    (['Return'], r'Geçmiş bültenler', 'Return presses it: the dialog opens'),
    (['Down'], r'bildirim \d+ \w+ \d{4} \w+', 'start date says its change'),
    (['alt+i'], r'Bitiş tarihi', 'end date reached by its letter'),
    (['Down'], r'bildirim \d+ \w+ \d{4} \w+', 'end date says its change'),
    (['Up', 'alt+b', 'Tab', 'Tab'], r'\d{4} \| seçilmiş', 'the start date\'s year'),
    (['Down'], r'bildirim \d+ \w+ \d{4} \w+', 'a year earlier'),
    (['Return'], r'^(?!.*Kapat düğme).*İptal düğme', 'the fill started by Return: the focus on İptal, not Kapat'),
]
# A year of bulletins: its result said after the flood of progress, however fast it ran.
WAIT_RESULT = r'bildirim Bitti: \d+ bülten eklendi'
AFTER_FILL = [
    (['Escape'], r'Geçmiş bültenler düğme', 'dialog closed, focus back'),
    (['shift+Tab'] * 6, r'USD – ABD Doları, bütün kayıtlar: \d+ kayıt', 'summary names source and item'),
    (['shift+Tab'], r'Alış ve satış grafiği', 'chart reached by Tab'),
    (['Right'], r'alış [\d,]+, satış [\d,]+ \(1 / \d+\)', 'right arrow: first point, figure and time'),
    (['Right'], r'\(2 / \d+\)', 'right arrow: next point'),
    (['End'], r'\((\d+) / \1\)', 'End: last point'),
    # The menus from the keyboard.
    (['Escape'], r'Tarvena çerçeve', 'history window closed'),
    (['F10'], r'Araçlar', 'F10 opens the menu'),
    (['Escape', 'Escape', 'alt+a'], r'Karşılaştırma\s+Ctrl\+K', 'Alt+A opens Araçlar; the item says its shortcut'),
    (['Down'], r'Geçmiş\s+Ctrl\+H', 'the next item says its shortcut'),
    (['Down'], r'Alarmlar\s+Ctrl\+L', 'the alarms item says its shortcut'),
    # The calculator: the amount reached by its letter, the results said once.
    (['Escape', 'Escape', 'alt+m'], r'ŞekerBank miktar metin', 'Alt+M reaches the amount'),
    (['alt+m'], r'!Araçlar', 'Alt+M again opens no menu'),
    (['type:250', 'Return'], r'bildirim \d+ sonuç hesaplandı: 250 lira; ', 'the results announced after Enter'),
    # The alarm window: a rule added from the keyboard, the list read.
    (['ctrl+l'], r'Alarmlar\. \| Kurallar sayfa sekme', 'Ctrl+L opens Alarmlar'),
    (['Tab'], r'!katmanlı bölme', 'no layered pane said on entering a page'),
    (['alt+e'], r'Alarm ekle iletişim kutusu\. \| Kaynak: çoklu kutu\. \| Herhangi bir kaynak',
     'Alt+E: the rule dialog, its source said'),
    (['Tab', 'Tab', 'Tab', 'Tab'], r'Düzey \(TL\): metin', 'the level box named at its first entry'),
    (['type:51', 'Return'], r'Alarm kuruldu: ABD Doları satış, herhangi bir kaynak: 51 altına iner',
     'the new rule announced'),
    (['Escape', 'ctrl+l'], r'!Alarm kuruldu', 'reopened: the last announcement not said again'),
    (['shift+Tab', 'Tab'], r'1 ögeli liste\. \| ABD Doları satış, herhangi bir kaynak: 51 altına iner',
     'the list says its current rule'),
]


def say(kit, *args):
    run = subprocess.run([os.path.join(kit, 'say.py'), *args], capture_output=True, text=True, timeout=120)
    return run.returncode, run.stdout.strip()


def check(kit, steps):
    failed = 0
    for keys, pattern, what in steps:
        _, out = say(kit, *keys)
        lines = out.splitlines()
        if pattern.startswith('!'):
            said = [u.strip() for line in lines for u in line.split('] ', 1)[-1].split(' | ')]
            ok = not any(re.search(pattern[1:], u) for u in said)
        else:
            ok = bool(lines) and re.search(pattern, lines[-1]) is not None
        failed += not ok
        print('%s %s\n     %s' % ('ok  ' if ok else 'FAIL', what, out.replace('\n', '\n     ')))
    return failed


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == '--store':
        os.makedirs(os.path.dirname(args[1]), mode=0o700, exist_ok=True)
        with open(args[1], 'wb') as f:
            f.write(store_bytes(datetime.date.today()))
        return 0
    if len(args) != 2 or args[0] != '--kit':
        sys.exit(__doc__)
    kit = args[1]
    failed = check(kit, FIRST)
    failed += check(kit, MAIN)
    code, out = say(kit, 'Return', '--wait-for', UPDATED, '--timeout', '15')
    print('%s the update is announced\n     %s' % ('ok  ' if code == 0 else 'FAIL', out))
    failed += code != 0
    failed += check(kit, STEPS)
    code, out = say(kit, '--wait-for', WAIT_RESULT, '--timeout', '60')
    print('%s the result is announced\n     %s' % ('ok  ' if code == 0 else 'FAIL', out))
    failed += code != 0
    failed += check(kit, AFTER_FILL)
    print('orca-check: %d failed' % failed if failed else 'orca-check: all passed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
