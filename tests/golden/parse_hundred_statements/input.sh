# 100 statements wait on the parser's stacks until "output" arrives: more
# than the first 200 entries, so the stacks grow once.
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n'
for i in $(seq 100); do printf '  x = x + %d;\n' "$i"; done
printf '  output x;\nend\n'
