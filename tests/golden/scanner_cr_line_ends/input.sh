# Every line ends with a lone CR, a byte outside the language: the parse
# stops at the first one after the header.
printf 'main function = f;\rfunction f ( input a )\rbegin\r  var x;\r  x = 1 + 2;\r  output x;\rend\r'
