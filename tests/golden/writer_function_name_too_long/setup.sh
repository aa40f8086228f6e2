# The limit ends the run before output.c is opened: the old file stays.
printf "an earlier translation\n" > output.c
