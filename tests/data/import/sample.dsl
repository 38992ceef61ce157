#NAME "Пробный толковый словарь"
#INDEX_LANGUAGE "Russian"
#CONTENTS_LANGUAGE "Russian"

{{A small dictionary of our own writing for the import tests: every card shows one feature.}}
з[']а[/']мок
	[m1][b]1.[/b] [p]м.[/p] Укреплённое жилище [i]владетеля[/i].[/m]
	[m2][ex]Старый ~ на холме.[/ex][/m]

зам[']о[/']к
	[m1][p]м.[/p] Устройство для запирания [c red]дверей[/c] и крышек.[/m]

ёлка
елка
елочка
	[m1][p]ж.[/p] Вечнозелёное дерево; см. <<ель>> и [ref]пихта[/ref].[/m]
	[s]elka.wav[/s]

вод{(}а{)}
	[trn]Прозрачная жидкость[/trn] \[H[sub]2[/sub]O\] \{без цвета\} \~ \@ \# \\.
	[*][com]Пример {{примечание составителя}} для проверки.[/com][/*]
	@ водопад
	Падение воды с высоты; [lang id=1049]слово[/lang] [!trs]о реке[/!trs].
	@
	[u]Конец[/u] [sup]статьи[/sup] [foo]о воде[/foo] [t]ˈvodə[/t].

A&B
	Латинский заголовок [url]lexmira.example[/url] с [c]зелёным[/c] словом.
