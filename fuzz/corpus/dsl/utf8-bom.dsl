#NAME "Проба"
#INDEX_LANGUAGE "Russian"
#CONTENTS_LANGUAGE "Russian"

за[']м[/']ок {(крепость)}
	[m1][b]1.[/b] [i]м.[/i] Укреплённое жилище [ex]~ на горе[/ex][/m]
	[m1][c green]2.[/c] [trn]замок[/trn] [ref]дверь[/ref] <<ключ>>[/m]
замо[']к
дверной замок
	[m1]Прибор [s]lock.wav[/s] \[в двери\][/m]
