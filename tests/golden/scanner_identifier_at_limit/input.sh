# A call of a function whose name is 107 bytes long, the longest identifier:
# the name is read whole, and the call is to no declared function.
name=g$(printf 'q%.0s' $(seq 106))
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = %s();\n  output x;\nend\n' "$name"
