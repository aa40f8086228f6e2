/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int e()
{
int y;

y = 1; 
return y;
}


int g(int a, int b)
{
int s;

s = a + b; 
return s;
}


int h(int n)
{
int q, r;

r = 0/*Undeclared function in function call*/; 
r = 0/*Undeclared function in function call*/; 
r = g(n, 7); 
r = e(); 
r = 0/*Undeclared function in function call*/; 
r = 0/*Undeclared function in function call*/; 
r = h(r) + h(3); 
return r;
}


int k()
{
int y;

y = 2; 
return y;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 1 )  /* match argument count with main function */
	printf("%d\n", h(atoi(argv[0])));
else
	printf("Input Error: argument count does not match to main function h\n");
}