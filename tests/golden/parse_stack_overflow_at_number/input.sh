# The header and "function f ( input a ) begin var x ; x =" hold 20 parser
# stack entries; each '(' adds one, and after 9979 of them the number fills
# the 10000th entry.
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = '
for i in $(seq 9979); do printf '('; done
printf '1'
for i in $(seq 9979); do printf ')'; done
printf ';\n  output x;\nend\n'
