# 9977 parentheses around a number, as deep as the parser's stack allows:
# the parse gets through, but the text of the parentheses outgrows a record.
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = '
for i in $(seq 9977); do printf '('; done
printf '1'
for i in $(seq 9977); do printf ')'; done
printf ';\n  output x;\nend\n'
