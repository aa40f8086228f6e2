# The header and "function f ( input a ) begin var x ; x =" hold 20 parser
# stack entries; each '(' adds one, and the 9980th fills the 10000th entry.
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = '
for i in $(seq 9980); do printf '('; done
printf '1'
for i in $(seq 9980); do printf ')'; done
printf ';\n  output x;\nend\n'
