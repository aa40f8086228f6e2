# A main function name of 100 bytes, one more than main_name holds.
printf 'main function = %s;\n' "$(printf 'm%.0s' $(seq 100))"
